// Right alignment end to end: the text's right edge at the line length, with
// everything that moves a centred line moving a right-aligned one alike.
#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {
namespace {

struct align_case {
  std::string name;
  std::vector<std::string> options{}; // before the input, standard input
  std::string in{};
  std::string out{};
  std::vector<std::string> environment{};
};

void PrintTo(const align_case& c, std::ostream* os) {
  *os << c.name;
}

class right_align_table : public testing::TestWithParam<align_case> {};

TEST_P(right_align_table, ends_the_text_at_the_line_length) {
  const align_case& c = GetParam();
  sandbox box;
  std::vector<std::string> argv{"midline"};
  argv.insert(argv.end(), c.options.begin(), c.options.end());
  const outcome r = run(box, {.argv = argv, .in = stdin_file(c.in), .environment = c.environment});
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

std::string spaces(std::size_t n) {
  return std::string(n, ' ');
}

INSTANTIATE_TEST_SUITE_P(
    lines, right_align_table,
    testing::Values(
        align_case{"line", {"-r1", "-l20"}, "  hello\n", spaces(15) + "hello\n"},
        align_case{"long_option", {"--align=right", "-l20"}, "hello\n", spaces(15) + "hello\n"},
        align_case{"long_option_value_apart",
                   {"--align", "right", "-l20"},
                   "hello\n",
                   spaces(15) + "hello\n"},
        align_case{"line_filling_the_length", {"-r1", "-l5"}, "hello\n", "hello\n"},
        // Each pass moves alike; the widest pass ends at the line length.
        align_case{"overprinted",
                   {"-r1", "-l10"},
                   "ab\r____\n",
                   spaces(6) + "ab\r" + spaces(6) + "____\n"},
        align_case{"overstruck", {"-r1", "-l10"}, "a\bab\bb\n", spaces(8) + "a\bab\bb\n"},
        // A tab is written as the blanks to its stop, as when centring.
        align_case{"tab", {"-r1", "-l20"}, "a\tb\n", spaces(11) + "a" + spaces(7) + "b\n"},
        align_case{"utf8_with_escapes",
                   {"-u1", "-e1", "-r1", "-l10"},
                   "\033[1mcaf\xc3\xa9\033[0m\n",
                   spaces(6) + "\033[1mcaf\xc3\xa9\033[0m\n"},
        align_case{"wide_characters",
                   {"-u1", "-r1", "-l10"},
                   "\xe3\x81\x82\xe3\x81\x84\n",
                   spaces(6) + "\xe3\x81\x82\xe3\x81\x84\n"},
        // A block ends its widest member at the line length and keeps its shape.
        align_case{"block",
                   {"-b1", "-r1", "-l10"},
                   " ab\nabcd\n\nxy\n",
                   spaces(6) + " ab\n" + spaces(6) + "abcd\n\n" + spaces(8) + "xy\n"},
        // Too wide: written from the margin, its lead removed.
        align_case{"too_wide", {"-r1", "-l10"}, "   abcdefghijk\n", "abcdefghijk\n"},
        align_case{"too_wide_for_the_room",
                   {"-r1", "-l10", "-i3"},
                   "abcdefghi\n",
                   spaces(3) + "abcdefghi\n"},
        align_case{"margin", {"-r1", "-l10", "-i3"}, "ab\n", spaces(3 + 8) + "ab\n"},
        align_case{"terminal", {"-t1", "-r1"}, "ab\n", spaces(28) + "ab\n", {"COLUMNS=30"}},
        align_case{"range_only",
                   {"-r1", "-l10", "-s2", "-n1"},
                   "ab\nab\nab\n",
                   "ab\n" + spaces(8) + "ab\nab\n"},
        // Centred again, with each spelling.
        align_case{"r0_centres", {"-r1", "-r0", "-l10"}, "ab\n", spaces(4) + "ab\n"},
        align_case{"bare_r_centres", {"-r1", "-r", "-l10"}, "ab\n", spaces(4) + "ab\n"},
        align_case{"align_centre", {"-r1", "--align=centre", "-l10"}, "ab\n", spaces(4) + "ab\n"},
        align_case{"align_center", {"-r1", "--align=center", "-l10"}, "ab\n", spaces(4) + "ab\n"}),
    [](const auto& info) { return info.param.name; });

TEST(right_align, applies_to_the_inputs_after_it) {
  sandbox box;
  box.write("f", "ab\n");
  const outcome r = run(box, {.argv = {"midline", "-l10", "f", "-r1", "f"}});
  EXPECT_EQ(r.out, spaces(4) + "ab\n" + spaces(8) + "ab\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(right_align, bad_spellings_are_option_errors) {
  sandbox box;
  const outcome r = run(box, {.argv = {"midline", "-r2", "-r01", "--align=left", "--align"}});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "midline: option error: -r2\n"
                   "midline: option error: -r01\n"
                   "midline: option error: --align=left\n"
                   "midline: option error: --align\n"
                   "midline: not performed.\n");
  EXPECT_EQ(r.status, 254);
}

} // namespace
} // namespace e2e
