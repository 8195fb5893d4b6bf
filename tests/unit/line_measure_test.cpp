// Lines found and measured: what each one is written as unmoved, its
// measures, what the centring phase makes of the end of the input, and the
// warnings.
#include "engine_fixture.h"

namespace midline::test_support {
namespace {

using namespace std::string_literals;

// The warning for one dropped byte, with its code in octal as the test passes it, for example "33"
// for ESC, after the fixture's program name.
std::string ignored(const char* octal) {
  return "midline: \"\\"s + octal + "\" char ignored.\n";
}

// What one read_line call must give: its extent or -1, and the lead and extent it leaves in the
// fixture's line.
struct expected_read {
  int result;
  std::string stored; // checked only when a print line is delivered
  int lead;
  int extent;
};

struct reader_case {
  std::string name;
  std::string input;
  std::vector<expected_read> reads;
  std::string errors = {};
};

void PrintTo(const reader_case& c, std::ostream* os) {
  *os << c.name;
}

class reader : public engine_test, public ::testing::WithParamInterface<reader_case> {};

TEST_P(reader, stores_and_measures_each_print_line) {
  const reader_case& c = GetParam();
  feed(c.input);
  for (std::size_t i = 0; i < c.reads.size(); ++i) {
    SCOPED_TRACE("read " + std::to_string(i + 1));
    const expected_read& want = c.reads[i];
    EXPECT_EQ(read_line(), want.result);
    if (want.result >= 0) {
      EXPECT_EQ(stored(), want.stored);
    }
    // Checked even after a -1. A read that finds no line leaves the previous measures, so
    // last_line_without_end expects 0 and 5 again. A blank last line without an end is still
    // measured (lead 3, extent 0) before -1 is returned.
    EXPECT_EQ(line.lead, want.lead);
    EXPECT_EQ(line.extent, want.extent);
  }
  // Warnings collect over all reads and are compared once at the end.
  EXPECT_EQ(errors(), c.errors);
}

// Lead and extent count columns. A tab goes to the next multiple of 8, BS steps back one column,
// and trailing blanks and BS are cut from what is stored. The lead is the least over all CR
// segments, blank ones included. From a negative column a tab writes 8 - column % 8 blanks with
// C's remainder: from -1 that is 9 blanks to column 8, and from -9 also 9 blanks, to column 0. FF
// ends a line and is stored, and Ctrl-Z ends the input. Other controls, and in the default mode
// each non-ASCII byte, are dropped with one warning each.
INSTANTIATE_TEST_SUITE_P(
    edges, reader,
    ::testing::Values(
        reader_case{"leading_blanks", "   abc\n", {{6, "   abc\n", 3, 6}}},
        reader_case{"leading_tab", "\tabc\n", {{11, spaces(8) + "abc\n", 8, 11}}},
        reader_case{"inner_tab", "a\tb\n", {{9, "a" + spaces(7) + "b\n", 0, 9}}},
        // A leading run of tabs with fewer blanks than a tab stop before
        // each, and one with a whole stop of blanks before a tab.
        reader_case{
            "leading_blanks_and_tabs", "  \t \t\t  x\n", {{27, spaces(26) + "x\n", 26, 27}}},
        reader_case{"leading_stop_of_blanks_before_a_tab",
                    " \t" + spaces(9) + "\t x\n",
                    {{26, spaces(25) + "x\n", 25, 26}}},
        reader_case{"trailing_blanks_trimmed", "abc  \n", {{3, "abc\n", 0, 3}}},
        reader_case{"overstrike_kept", "ab\b_\n", {{2, "ab\b_\n", 0, 2}}},
        reader_case{"trailing_bs_trimmed", "abc\b\b\n", {{3, "abc\n", 0, 3}}},
        reader_case{"blanks_after_bs_lower_the_column", "abc\b\b  \n", {{1, "abc\n", 0, 1}}},
        reader_case{"overprinted_segments",
                    "   hello\r     world\n",
                    {{10, "   hello\r     world\n", 3, 10}}},
        reader_case{"blank_first_segment", "   \r  abc\n", {{5, "\r  abc\n", 2, 5}}},
        reader_case{"blank_last_segment", "      X\r  \n", {{7, "      X\r\n", 2, 7}}},
        reader_case{"cr_before_cr_lf_in_file", "abc\r\r\n", {{3, "abc\r\r\n", 0, 3}}},
        reader_case{"cr_lf_in_file", "   abc\r\n", {{6, "   abc\r\n", 3, 6}}},
        reader_case{"empty_line", "\n", {{0, "\n", 0, 0}}},
        reader_case{"blank_line", "    \n", {{0, "\n", 4, 0}}},
        reader_case{"bs_over_leading_blanks", "  \b\bab\n", {{2, "  \b\bab\n", 2, 2}}},
        reader_case{"bs_at_column_0", "\bX\n", {{0, "\bX\n", 0, 0}}},
        reader_case{"tab_from_column_minus_1", "\b\tX\n", {{9, "\b" + spaces(9) + "X\n", 0, 9}}},
        reader_case{"tab_from_column_minus_8",
                    std::string(8, '\b') + "\tX\n",
                    {{1, std::string(8, '\b') + spaces(8) + "X\n", 0, 1}}},
        reader_case{"tab_from_column_minus_9",
                    std::string(9, '\b') + "\tX\n",
                    {{1, std::string(9, '\b') + spaces(9) + "X\n", 0, 1}}},
        reader_case{"ff_ends_the_line", "ab\fcd\n", {{2, "ab\f", 0, 2}, {2, "cd\n", 0, 2}}},
        reader_case{"last_line_without_end", "hello", {{5, "hello", 0, 5}, {-1, "", 0, 5}}},
        reader_case{
            "last_segments_without_end", "abc\rdef", {{3, "abc\rdef", 0, 3}, {-1, "", 0, 3}}},
        reader_case{"cr_last_in_input", "abc\r", {{3, "abc\r", 0, 3}, {-1, "", 0, 3}}},
        reader_case{"bs_x_last_in_input", "\bX", {{0, "\bX", 0, 0}, {-1, "", 0, 0}}},
        reader_case{"blanks_last_in_input", "   ", {{-1, "", 3, 0}}},
        reader_case{"no_printable_last_in_input", "  \r\t\b", {{-1, "", 2, 0}}},
        reader_case{"empty_input", "", {{-1, "", 0, 0}, {-1, "", 0, 0}}},
        reader_case{"ctrl_z_ends_input", "abc\n\032def\n", {{3, "abc\n", 0, 3}, {-1, "", 0, 3}}},
        reader_case{"esc_ignored", "a\033b\n", {{2, "ab\n", 0, 2}}, ignored("33")},
        reader_case{"utf8_bytes_ignored_one_by_one",
                    "\xc3\xa9!\n",
                    {{1, "!\n", 0, 1}},
                    ignored("303") + ignored("251")},
        reader_case{"vt_is_no_line_end", "a\vb\n", {{2, "ab\n", 0, 2}}, ignored("13")},
        reader_case{"nul_and_del_ignored",
                    "a\0b\x7f\n"s,
                    {{2, "ab\n", 0, 2}},
                    ignored("0") + ignored("177")}),
    [](const auto& info) { return info.param.name; });

// The warning begins with the program name set last, because use_program_name replaces the sink.
TEST_F(engine_test, diagnostics_begin_with_the_program_name) {
  use_program_name("centre");
  feed("a\x1b\n");
  EXPECT_EQ(read_line(), 1);
  EXPECT_EQ(errors(), "centre: \"\\33\" char ignored.\n");
}

// The first line's lead of 4 becomes the indent, with (65 - 1) / 2 = 32 blanks of pad after it.
// The second line's lead of 2 is cut, not taken, and the flag is cleared.
TEST_F(engine_test, indent_from_text_takes_the_lead_of_the_next_line_only) {
  settings.indent_from_text = true;
  feed("    a\n  x\n");
  schedule();
  EXPECT_EQ(written(), spaces(4 + 32) + "a\n" + spaces(4 + 32) + "x\n");
  EXPECT_EQ(settings.indent, 4);
  EXPECT_FALSE(settings.indent_from_text);
}

// With no line to take a lead from, the margin becomes 0 in place of the 7 given. A blank last
// line without an end writes nothing but still gives its lead of 3.
TEST_F(engine_test, indent_from_text_at_the_end_of_the_input) {
  settings.indent = 7;
  settings.indent_from_text = true;
  feed("");
  schedule();
  EXPECT_EQ(settings.indent, 0);
  EXPECT_FALSE(settings.indent_from_text);

  settings.indent_from_text = true;
  feed("   ");
  schedule();
  EXPECT_EQ(written(), "");
  EXPECT_EQ(settings.indent, 3);
  EXPECT_FALSE(settings.indent_from_text);
}

// The unended hello is written at once without a line end, and the next input's line follows on
// the same output line, so nothing is held back between schedules.
TEST_F(engine_test, last_line_without_end_leaves_nothing_for_the_next_input) {
  feed("  hello");
  schedule();
  feed("next\n");
  schedule();
  EXPECT_EQ(written(), spaces(30) + "hello" + spaces(30) + "next\n");
}

} // namespace
} // namespace midline::test_support
