// What a user of a Unix filter expects: --help and --version, line ends kept
// as they came, and messages in their place among the output.
#include "harness.h"

#include <gtest/gtest.h>

#include <string>

namespace e2e {
namespace {

// The whole standard output a version request must give: the program name, a space, the version
// the build was given, and one LF.
const std::string version_line = std::string("midline ") + MIDLINE_VERSION + "\n";

// One help or version request; its name also names the instantiated test through the lambda given
// to INSTANTIATE_TEST_SUITE_P.
struct info_case {
  std::string name;
  std::vector<std::string> argv;
  bool help; // the usage, else the version
};

// Googletest calls this to show a parameter in failure messages, so a failing case is shown by its
// name alone.
void PrintTo(const info_case& c, std::ostream* os) {
  *os << c.name;
}

class info_table : public testing::TestWithParam<info_case> {};

TEST_P(info_table, answers_on_standard_output_and_reads_nothing) {
  sandbox box;
  const info_case& c = GetParam();
  // Standard input holds one typed line so that the test can check afterwards that the request
  // read none of it.
  const outcome r = run(box, {.argv = c.argv, .in = stdin_pipe("typed\n")});
  if (c.help) {
    // rfind with a start of 0 can only match at offset 0, so this checks that the help text begins
    // with the usage line.
    EXPECT_EQ(r.out.rfind("usage: midline [option | file | -] ...\n", 0), 0u) << r.out;
    // Each item must appear somewhere in the help text; their order and the lines they are on are
    // not checked.
    for (const char* mentioned : {"-lN",
                                  "-iN",
                                  "-ii",
                                  "-sN",
                                  "-nN",
                                  "-x",
                                  "--help",
                                  "--version",
                                  "-t1",
                                  "-u1",
                                  "-a2",
                                  "-e1",
                                  "-g1",
                                  "-b1",
                                  "-r1",
                                  "-q1",
                                  "-h",
                                  "--width=N",
                                  "--margin=text",
                                  "--start=N",
                                  "--count=all",
                                  "--no-terminal",
                                  "--bytes",
                                  "--locale",
                                  "--narrow-ambiguous",
                                  "--no-escapes",
                                  "--no-clusters",
                                  "--blocks=range",
                                  "--align=right",
                                  "--no-quiet",
                                  "--",
                                  "(default 65)",
                                  "254",
                                  "man midline"})
      EXPECT_NE(r.out.find(mentioned), std::string::npos) << mentioned;
  } else {
    // The version output is compared whole: nothing before or after the version line is allowed.
    EXPECT_EQ(r.out, version_line);
  }
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // The line fed on standard input must be left there in full: neither request reads its input.
  EXPECT_EQ(r.stdin_left, "typed\n");
}

// The first of --help and --version decides the answer, and a bad option (-w) or a missing file
// before it still gives a clean answer with status 0 and nothing on standard error.
INSTANTIATE_TEST_SUITE_P(
    requests, info_table,
    testing::Values(info_case{"help", {"midline", "--help"}, true},
                    info_case{"h", {"midline", "-h"}, true},
                    info_case{"version", {"midline", "--version"}, false},
                    info_case{"first_of_the_two_wins", {"midline", "--version", "--help"}, false},
                    info_case{"help_first", {"midline", "-l40", "--help", "--version"}, true},
                    info_case{"over_option_errors_and_missing_files",
                              {"midline", "-w", "missing", "--help"},
                              true}),
    [](const auto& info) { return info.param.name; });

// Near misses are option errors: nothing on standard output, the bad word followed by "not
// performed" on standard error, and status 254.
TEST(info_request, only_the_exact_words_count) {
  sandbox box;
  for (const char* arg : {"--helpx", "--Version", "---help", "--hel", "--help=1", "-h1", "-H"}) {
    SCOPED_TRACE(arg);
    const outcome r = run(box, {.argv = {"midline", arg}});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("midline: option error: ") + arg + "\nmidline: not performed.\n");
    EXPECT_EQ(r.status, 254);
  }
}

TEST(info_request, that_cannot_be_written_fails) {
  sandbox box;
  // Each write to /dev/full fails with ENOSPC, so the version line cannot be written; the message
  // carries the system's text for that error and the status is 1.
  const outcome r = run(box, {.argv = {"midline", "--version"}, .stdout_path = "/dev/full"});
  EXPECT_EQ(r.err, "midline: write error: No space left on device\n");
  EXPECT_EQ(r.status, 1);
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i)
    all += text;
  return all;
}

TEST(line_ends, come_out_as_they_came_in) {
  sandbox box;
  // More than one read of the input, LF and CR LF lines mixed.
  const std::string text = repeated("  one\r\ntwo\n\r\nthree\r\n", 20000);
  box.write("crlf", text);
  // Centred, the 3-column lines get 31 spaces and the 5-column "three" gets 30, so the two leading
  // blanks of "  one" are replaced, not added to.
  const std::string centred_text = repeated(std::string(31, ' ') + "one\r\n" + centred("two") +
                                                "\r\n" + std::string(30, ' ') + "three\r\n",
                                            20000);
  const struct {
    std::vector<std::string> argv;
    std::string out;
  } cases[] = {
      {{"midline", "crlf"}, centred_text},
      {{"midline", "-n0", "crlf"}, text},
      // Lines 1 to 3 copied, four print lines centred, the rest copied.
      {{"midline", "-s4", "-n4", "crlf"},
       text.substr(0, 13) + std::string(30, ' ') + "three\r\n" + std::string(31, ' ') + "one\r\n" +
           centred("two") + "\r\n" + text.substr(33)},
  };
  for (const auto& c : cases) {
    // The second argument tells the three cases apart: crlf, -n0 and -s4.
    SCOPED_TRACE(c.argv[1]);
    const outcome r = run(box, {.argv = c.argv});
    // Comparing with == and printing only the sizes keeps a failure message short, where printing
    // both outputs would write hundreds of kilobytes.
    EXPECT_TRUE(r.out == c.out) << "sizes " << r.out.size() << " and " << c.out.size();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

// Standard output and standard error on one pipe, as a terminal shows them.
TEST(messages, appear_after_the_output_before_them) {
  sandbox box;
  // The second line of f holds an ESC, and z holds a Ctrl-Z after its first line, so the "f" line
  // after it must never be read.
  box.write("f", "a\nb\033c\nd\n");
  box.write("z", "e\n\x1a"
                 "f\n");
  // The shell is given midline's path as $0 and execs it with 2>&1, so both streams share one pipe
  // and the status seen is midline's own.
  const outcome r =
      run(box, {.program = "/bin/sh",
                .argv = {"sh", "-c", "exec \"$0\" f missing z f 2>&1", midline_binary}});
  // The missing file is reported before any of the first f's lines. The ESC warning comes just
  // ahead of the line holding the ESC. Reading z stops at its Ctrl-Z, and the second f is still
  // processed.
  EXPECT_EQ(r.out, "midline: can't find missing\n" + centred("a") +
                       "midline: \"\\33\" char ignored.\n" + centred("bc") + centred("d") +
                       centred("e") + "midline: z: input ends at a Ctrl-Z.\n" + centred("a") +
                       "midline: \"\\33\" char ignored.\n" + centred("bc") + centred("d"));
  // Status 1 is expected, though every file that exists is processed.
  EXPECT_EQ(r.status, 1);
}

} // namespace
} // namespace e2e
