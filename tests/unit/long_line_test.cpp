// Lines of any length up to the limit are centred whole, by the same rules as
// short ones; a longer line is written as it came, after one warning, and
// keeps its place among the lines around it.
#include "engine_fixture.h"

#include <thread>

namespace midline::test_support {
namespace {

using namespace std::string_literals;

const std::string overflow = "midline: line overflow!\n";

struct long_case {
  std::string name;
  std::string input;
  std::string written;
  option_settings settings = {};
  std::string errors = {};
};

void PrintTo(const long_case& c, std::ostream* os) {
  *os << c.name;
}

class long_lines : public engine_test, public ::testing::WithParamInterface<long_case> {};

TEST_P(long_lines, are_written_whole) {
  const long_case& c = GetParam();
  settings = c.settings;
  feed(c.input);
  schedule();
  EXPECT_TRUE(same_bytes(written(), c.written));
  EXPECT_EQ(errors(), c.errors);
}

std::string text(std::size_t n, char c = 'a') {
  return std::string(n, c);
}

// The longest line: line_byte_limit bytes before its line end, and one more.
const std::string longest = spaces(line_byte_limit - 1) + "x";
const std::string too_long = spaces(line_byte_limit) + "x";

INSTANTIATE_TEST_SUITE_P(
    whole, long_lines,
    ::testing::Values(
        long_case{"1024_characters_too_wide", text(1024) + "\n", text(1024) + "\n"},
        long_case{"2000_characters_within_3000",
                  text(2000, 'x') + "\n",
                  spaces(500) + text(2000, 'x') + "\n",
                  {.width = 3000}},
        long_case{"blank_at_the_old_cut_stays", text(1022) + " " + text(100, 'b') + "\n",
                  text(1022) + " " + text(100, 'b') + "\n"},
        long_case{"1100_blanks_then_x", spaces(1100) + "x\n", spaces(32) + "x\n"},
        // Lead 1030 (the first pass), extent 1501 (the second): width 471,
        // pad (4000 - 471) / 2 = 1764. The tab goes from 1031 to 1032.
        long_case{"tab_and_cr_passes_past_1023",
                  spaces(1030) + "a\tb\r" + spaces(1500) + "c\n",
                  spaces(1764) + "a b\r" + spaces(1764 + 470) + "c\n",
                  {.width = 4000}},
        long_case{"overstrike_past_1023",
                  text(1100) + "\b_\n",
                  spaces(450) + text(1100) + "\b_\n",
                  {.width = 2000}},
        // 1022 columns and two wide characters: 1026, pad 487.
        long_case{"wide_characters_across_the_old_cut",
                  text(1022) + "中文\n",
                  spaces(487) + text(1022) + "中文\n",
                  {.width = 2000, .utf8 = true}},
        // The escapes fill no column: 1022, pad 489.
        long_case{"kept_escapes_across_the_old_cut",
                  text(1020) + "\x1b[31mbc\x1b[0m\n",
                  spaces(489) + text(1020) + "\x1b[31mbc\x1b[0m\n",
                  {.width = 2000, .keep_escapes = true}},
        long_case{"longest_line_centred", longest + "\n", spaces(32) + "x\n"},
        long_case{"longest_line_with_cr_lf", longest + "\r\n", spaces(32) + "x\r\n"},
        long_case{"longest_line_without_line_end", longest, spaces(32) + "x"},
        long_case{"longer_line_as_it_came",
                  too_long + "\n" + " y\n",
                  too_long + "\n" + spaces(32) + "y\n",
                  {},
                  overflow},
        long_case{"longer_line_without_line_end", too_long, too_long, {}, overflow},
        long_case{"longer_line_keeps_its_cr_lf_and_bytes",
                  "\t\x01" + too_long + "\r\n",
                  "\t\x01" + too_long + "\r\n",
                  {},
                  overflow},
        long_case{
            "longer_line_ends_at_ctrl_z", too_long + "\x1a" + "after\n", too_long, {}, overflow},
        long_case{"longer_line_counts_once",
                  too_long + "\n  a\n  b\n",
                  too_long + "\n" + spaces(32) + "a\n  b\n",
                  {.line_count = 2},
                  overflow},
        long_case{"longer_line_gives_no_margin",
                  too_long + "\n    x\n",
                  too_long + "\n" + spaces(36) + "x\n",
                  {.indent_from_text = true},
                  overflow},
        long_case{"longer_line_ends_a_paragraph_block",
                  "ab\n  cdef\n" + too_long + "\nxy\n",
                  spaces(7) + "ab\n" + spaces(7) + "  cdef\n" + too_long + "\n" + spaces(9) +
                      "xy\n",
                  {.width = 20, .block_mode = option_settings::blocks::between_blank_lines},
                  overflow},
        long_case{"longer_line_splits_the_range_block",
                  "ab\n  cdef\n" + too_long + "\nxy\n",
                  spaces(7) + "ab\n" + spaces(7) + "  cdef\n" + too_long + "\n" + spaces(9) +
                      "xy\n",
                  {.width = 20, .block_mode = option_settings::blocks::whole_range},
                  overflow}),
    [](const auto& info) { return info.param.name; });

TEST_F(engine_test, margin_from_a_long_lead_wraps_as_a_number_given_would) {
  settings.indent_from_text = true;
  feed(spaces(65536 + 3) + "x\n");
  schedule();
  EXPECT_EQ(settings.indent, 3);
  EXPECT_TRUE(same_bytes(written(), spaces(3 + 32) + "x\n"));
}

// A line that arrives a little at a time through a pipe is centred whole,
// and nothing after its line end is waited for.
TEST_F(engine_test, long_line_from_a_pipe_in_small_pieces) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string line = spaces(300'000) + "x\n";
  std::thread writer([&] {
    for (std::size_t at = 0; at < line.size(); at += 1000)
      write_fully(ends[1], std::string_view(line).substr(at, 1000));
    close(ends[1]);
  });
  attach_input(input, ends[0]);
  schedule();
  writer.join();
  close(ends[0]);
  EXPECT_EQ(written(), spaces(32) + "x\n");
  EXPECT_EQ(errors(), "");
}

} // namespace
} // namespace midline::test_support
