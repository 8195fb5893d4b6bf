// A Ctrl-Z ends an input. When it hides text of a file, the user hears of it;
// when it ends a pipe, nothing after it is read in the run.
#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {
namespace {

const std::string many_lines = [] {
  std::string text;
  for (int i = 0; i < 50'000; ++i)
    text += "line\n";
  return text; // past the first read of the input
}();

std::string repeated(const std::string& text, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i)
    all += text;
  return all;
}

struct ctrl_z_case {
  std::string name;
  std::string bytes;                // of the file f, or of standard input
  std::vector<std::string> options; // before the input
  bool reported;                    // text follows the Ctrl-Z, and no -q1 hides that
  std::string warnings{};           // the engine's, before any about the Ctrl-Z
};

void PrintTo(const ctrl_z_case& c, std::ostream* os) {
  *os << c.name;
}

// What the input gives, up to its Ctrl-Z, centred or copied as the options say.
std::string expected_output(const ctrl_z_case& c) {
  const std::string kept = c.bytes.substr(0, c.bytes.find('\x1a'));
  const outcome plain = [&] {
    sandbox box;
    box.write("kept", kept);
    std::vector<std::string> argv{"midline"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back("kept");
    return run(box, {.argv = argv});
  }();
  return plain.out;
}

class ctrl_z_table : public testing::TestWithParam<ctrl_z_case> {};

TEST_P(ctrl_z_table, is_reported_when_it_hides_text_of_a_file) {
  const ctrl_z_case& c = GetParam();
  const std::string expected = expected_output(c);
  ASSERT_FALSE(expected.empty());
  sandbox box;
  box.write("f", c.bytes);
  struct source {
    std::string operand;
    standard_input in;
    bool reported; // a regular file is read ahead, a pipe is not
  };
  const source sources[] = {{"f", {}, c.reported},
                            {"-", stdin_file(c.bytes), c.reported},
                            {"-", stdin_pipe(c.bytes.substr(0, 65536)), false}};
  for (const source& from : sources) {
    if (from.in.from == standard_input::source::pipe && c.bytes.size() > 65536)
      continue;
    SCOPED_TRACE(from.operand + (from.in.from == standard_input::source::pipe ? " pipe" : ""));
    std::vector<std::string> argv{"midline"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back(from.operand);
    const outcome r = run(box, {.argv = argv, .in = from.in});
    EXPECT_TRUE(r.out == expected) << r.out.size() << " bytes, " << expected.size() << " expected";
    EXPECT_EQ(r.err, c.warnings + (from.reported
                                       ? "midline: " + from.operand + ": input ends at a Ctrl-Z.\n"
                                       : ""));
    EXPECT_EQ(r.status, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    files, ctrl_z_table,
    testing::Values(ctrl_z_case{"at_the_end", "a\n\x1a", {}, false},
                    ctrl_z_case{"then_more_ctrl_z", "a\n\x1a\x1a\x1a", {}, false},
                    ctrl_z_case{"then_text",
                                "a\n\x1a"
                                "b\n",
                                {},
                                true},
                    ctrl_z_case{"then_a_line_end", "a\x1a\n", {}, true},
                    ctrl_z_case{"then_ctrl_z_past_a_read_of_the_check",
                                "a\n" + std::string(10'000, '\x1a'),
                                {},
                                false},
                    ctrl_z_case{"then_text_past_a_read_of_the_check",
                                "a\n" + std::string(10'000, '\x1a') + "b",
                                {},
                                true},
                    ctrl_z_case{"far_in_then_ctrl_z", many_lines + "\x1a\x1a", {}, false},
                    ctrl_z_case{"far_in_then_text",
                                many_lines + "\x1a"
                                             "b",
                                {},
                                true},
                    ctrl_z_case{"in_the_head_copy",
                                "a\nb\x1a"
                                "c\n",
                                {"-s3"},
                                true},
                    ctrl_z_case{"in_the_tail_copy",
                                "a\nb\x1a"
                                "c\n",
                                {"-n1"},
                                true},
                    ctrl_z_case{"in_a_block",
                                "a\nb\x1a"
                                "c\n",
                                {"-b1"},
                                true},
                    ctrl_z_case{"in_a_line_too_long_to_centre",
                                repeated("y", 1024 * 1024 + 10) + "\x1a"
                                                                  "z",
                                {},
                                true,
                                "midline: line overflow!\n"},
                    ctrl_z_case{"quiet",
                                "a\n\x1a"
                                "b\n",
                                {"-q1"},
                                false}),
    [](const auto& info) { return info.param.name; });

// Standard input redirected from a file is read again from its start, and
// each reading that meets the hidden text says so.
TEST(ctrl_z, in_stdin_from_a_file_is_met_at_every_reading) {
  sandbox box;
  const outcome r = run(box, {.argv = {"midline", "-", "-"},
                              .in = stdin_file("a\n\x1a"
                                               "b\n")});
  EXPECT_EQ(r.out, centred("a") + centred("a"));
  EXPECT_EQ(r.err, "midline: -: input ends at a Ctrl-Z.\n"
                   "midline: -: input ends at a Ctrl-Z.\n");
  EXPECT_EQ(r.status, 0);
}

} // namespace
} // namespace e2e
