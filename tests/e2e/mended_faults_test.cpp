// Faults the program mends: write errors, read errors, an empty argument
// vector, very long command lines; and unreadable files seen by an ordinary user.
#include "harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace e2e {
namespace {

TEST(write_error, is_reported_once_and_ends_with_status_1) {
  sandbox box;
  box.write("a", "hi\n");
  std::string big;
  while (big.size() < 300 * 1024)
    big += "a line of text to fill the output buffer more than once\n";
  box.write("big", big);
  // Small output fails at the flush after the first input; large output fails
  // in the middle of it. Either way the later inputs are not attempted.
  for (const auto& first : {"a", "big"}) {
    SCOPED_TRACE(first);
    const outcome r = run(box, {.argv = {"midline", first, "a", "-"},
                                .in = stdin_pipe("typed\n"),
                                .stdout_path = "/dev/full"});
    EXPECT_EQ(r.err, "midline: write error: No space left on device\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.stdin_left, "typed\n");
  }
}

TEST(read_error, names_the_operand_and_goes_on_with_the_next) {
  sandbox box;
  box.make_dir("d");
  box.write("a", "hi\n");
  // The head copy, the centring phase and the tail copy each meet the error.
  for (const auto& option : {"-s2", "-s1", "-n0"}) {
    SCOPED_TRACE(option);
    const outcome r = run(box, {.argv = {"midline", option, "d", "a"}});
    EXPECT_EQ(r.err, "midline: can't read d: Is a directory\n");
    EXPECT_EQ(r.out, std::string(option) == "-s1" ? centred("hi") : "hi\n");
    EXPECT_EQ(r.status, 1);
  }
}

TEST(empty_argument_vector, runs_as_an_empty_command_line) {
  sandbox box;
  const outcome r = run(box, {.program = EXEC_EMPTY_ARGV,
                              .argv = {"exec_empty_argv", midline_binary},
                              .in = stdin_file("hi\n")});
  EXPECT_EQ(r.out, centred("hi"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(many_operands, are_all_processed) {
  sandbox box;
  box.write("a", "x\n");
  constexpr int operands = 40000; // more than a 16-bit count holds
  std::vector<std::string> argv{"midline"};
  argv.insert(argv.end(), operands, "a");
  const outcome r = run(box, {.argv = argv});
  std::string expected;
  for (int i = 0; i < operands; ++i)
    expected += centred("x");
  EXPECT_EQ(r.out.size(), expected.size());
  EXPECT_TRUE(r.out == expected);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Read permission means nothing to root, so the program runs as nobody when
// the tests run as root. The program is copied where nobody can reach it.
TEST(unreadable_files, are_reported_in_the_reporting_rerun_and_skipped) {
  sandbox box;
  box.write("open", "hi\n");
  box.write("secret", "no\n", 0000);
  box.make_dir("closed", 0700);
  box.write("closed/inner", "no\n");
  box.make_dir("bin");
  const std::filesystem::path program = box.path("bin/midline");
  std::filesystem::copy_file(midline_binary, program);
  std::filesystem::permissions(program, std::filesystem::perms(0755));

  const std::vector<std::string> operands{"secret", "closed/inner", "open"};
  invocation call{.program = program.string(), .argv = {program.string()}};
  if (geteuid() == 0) {
    call.program = "/usr/bin/setpriv";
    call.argv = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                 program.string()};
  }
  call.argv.insert(call.argv.end(), operands.begin(), operands.end());
  const outcome r = run(box, call);
  // Inside a directory that cannot be searched, the file has no status either.
  EXPECT_EQ(r.err, "midline: not allowed to read secret\n"
                   "midline: can't find closed/inner\n");
  EXPECT_EQ(r.out, centred("hi"));
  EXPECT_EQ(r.status, 1);
}

} // namespace
} // namespace e2e
