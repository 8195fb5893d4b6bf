// The stream schedule: head copy, centring phase and tail copy over one input,
// and what one input leaves for the next.
#include "engine_fixture.h"

#include <array>

namespace midline::test_support {
namespace {

using namespace std::string_literals;

// The longest line that was ever cut, now whole: too wide to centre.
const std::string full(1023, 'a');

// One run of the schedule over a single input: the bytes fed, the exact bytes and warnings it must
// write, and the settings to apply; a case that leaves first_line, line_count, width or indent
// alone runs with 1, unlimited_line_count, 65 and 0.
struct schedule_case {
  std::string name;
  std::string input;
  std::string written;
  std::uint16_t first_line = 1;
  std::uint32_t line_count = unlimited_line_count;
  std::string errors = {};
  std::int16_t width = 65;
  std::int16_t indent = 0;
};

// Lets gtest name a failing parameter by its case name rather than printing its raw input bytes.
void PrintTo(const schedule_case& c, std::ostream* os) {
  *os << c.name;
}

class schedule_phases : public engine_test, public ::testing::WithParamInterface<schedule_case> {};

// Every setting a case carries is copied into the fixture before the input is fed and scheduled,
// and a case is checked both on its output bytes and on its warning text.
TEST_P(schedule_phases, writes_the_input_copied_and_centred) {
  const schedule_case& c = GetParam();
  settings.first_line = c.first_line;
  settings.line_count = c.line_count;
  settings.width = c.width;
  settings.indent = c.indent;
  feed(c.input);
  schedule();
  EXPECT_TRUE(same_bytes(written(), c.written));
  EXPECT_EQ(errors(), c.errors);
}

// A line of the copy phases that the print-line reader would change or reject.
const std::string raw_line = "\ta\0b\x1b\x7f\xe9\b\f  \rz  \n"s;

// Concatenates `times` copies of `line`, reserving the whole length once; a count of 0 gives an
// empty string.
std::string repeated(const std::string& line, std::size_t times) {
  std::string text;
  text.reserve(line.size() * times);
  for (std::size_t i = 0; i < times; ++i)
    text += line;
  return text;
}

// Print lines of blanks, tabs and printable characters only, in an input long
// enough to be taken in bulk.
const std::string long_line = "  " + std::string(40, 'p') + "\t" + std::string(30, 'q') + "\n";
// The centred form of long_line: its two leading blanks go, but the tab still expands from its
// input column, 42, to 48, giving six spaces; at 40 + 6 + 30 = 76 columns it is wider than the
// default 65, so it gets no centring pad.
const std::string long_text = std::string(40, 'p') + spaces(6) + std::string(30, 'q');
// Seven print lines: FF and CR LF end lines as LF does, blanks before a line end are trimmed, and
// the line of tabs alone comes out blank.
const std::string plain_lines =
    "\tabc\n"s + "a\tb\n" + "  \t x\t \t\n" + "\t\t\n" + "ab  \f" + "  cd \r\n" + long_line + "x\n";

// What the lines above become behind the given spaces (the blank line has none).
std::string plain_lines_shifted(const std::array<std::size_t, 7>& shift) {
  // shift[i] pads the i-th non-blank line; the blank fourth line is always a bare LF.
  return spaces(shift[0]) + "abc\n" + spaces(shift[1]) + "a       b\n" + spaces(shift[2]) + "x\n" +
         "\n" + spaces(shift[3]) + "ab\f" + spaces(shift[4]) + "cd\r\n" + spaces(shift[5]) +
         long_text + "\n" + spaces(shift[6]) + "x\n";
}

// The pad is half of what the width leaves beside the columns after the leading blanks: abc at
// width 65 gets (65 - 3) / 2 = 31, and a<tab>b measures 9 and gets 28. With width 20 and indent 3,
// abc gets 8 + 3 = 11, while the 76-column line gets only the indent 3. Width 30000 with indent
// -30000 leaves every line unpadded. A rejected ESC is dropped with a warning, so bc measures 2.
// With line_count 0 the whole input is tail-copied with CR LF intact, and nothing after Ctrl-Z is
// written.
INSTANTIATE_TEST_SUITE_P(
    plain_lines, schedule_phases,
    ::testing::Values(schedule_case{.name = "centred",
                                    .input = plain_lines,
                                    .written = plain_lines_shifted({31, 28, 32, 31, 31, 0, 32})},
                      schedule_case{.name = "behind_a_margin",
                                    .input = plain_lines,
                                    .written = plain_lines_shifted({11, 8, 12, 12, 12, 3, 12}),
                                    .width = 20,
                                    .indent = 3},
                      schedule_case{.name = "room_wraps_negative",
                                    .input = plain_lines,
                                    .written = plain_lines_shifted({0, 0, 0, 0, 0, 0, 0}),
                                    .width = 30000,
                                    .indent = -30000},
                      schedule_case{.name = "rejected_character_among_them",
                                    .input = repeated("a\n", 40) + "b\033c\n" + repeated("a\n", 40),
                                    .written = repeated(spaces(32) + "a\n", 40) + spaces(31) +
                                               "bc\n" + repeated(spaces(32) + "a\n", 40),
                                    .errors = "midline: \"\\33\" char ignored.\n"},
                      schedule_case{.name = "tail_copy_keeps_cr_lf_up_to_ctrl_z",
                                    .input = repeated("ab\r\n", 50) + "c\rd\r\n" +
                                             repeated("ef\r\n", 50) + "\032after\n",
                                    .written = repeated("ab\r\n", 50) + "c\rd\r\n" +
                                               repeated("ef\r\n", 50),
                                    .line_count = 0}),
    [](const auto& info) { return info.param.name; });

// In the head copy only LF ends a counted line, so a line holding FF, one of 2000 bytes or one of
// 1023 bytes each counts once; in centring FF does end a print line, so line_count 2 centres a\f
// and b. A CR inside a line overprints: each segment gets the same pad, and even a lone CR last in
// the input leaves a pad after it. Blank lines get no pad, and a last run of blanks is not
// written. The copy phases pass tabs, controls and high bytes through without warning.
INSTANTIATE_TEST_SUITE_P(
    phases, schedule_phases,
    ::testing::Values(
        schedule_case{.name = "empty_input", .input = "", .written = ""},
        schedule_case{.name = "head_copy_before_first_line",
                      .input = "one\ntwo\nabc\n",
                      .written = "one\ntwo\n" + spaces(31) + "abc\n",
                      .first_line = 3},
        schedule_case{.name = "head_copy_counts_lf_only",
                      .input = "a\fb\nc\n",
                      .written = "a\fb\n" + spaces(32) + "c\n",
                      .first_line = 2},
        schedule_case{.name = "head_copy_long_line_counts_once",
                      .input = std::string(2000, 'x') + "\nc\n",
                      .written = std::string(2000, 'x') + "\n" + spaces(32) + "c\n",
                      .first_line = 2},
        schedule_case{.name = "head_copy_piece_cut_after_ff_ends_no_line",
                      .input = std::string(1022, 'x') + "\fb\nc\n",
                      .written = std::string(1022, 'x') + "\fb\n" + spaces(32) + "c\n",
                      .first_line = 2},
        schedule_case{.name = "head_copy_full_piece_then_lf_counts_once",
                      .input = full + "\nc\n",
                      .written = full + "\n" + spaces(32) + "c\n",
                      .first_line = 2},
        schedule_case{.name = "first_line_past_the_end",
                      .input = "a\n\tb  \nlast",
                      .written = "a\n\tb  \nlast",
                      .first_line = 10},
        schedule_case{.name = "line_count_0",
                      .input = "  a\n\tb  \nlast",
                      .written = "  a\n\tb  \nlast",
                      .line_count = 0},
        schedule_case{.name = "line_count_2_ff_ends_a_print_line",
                      .input = "a\fb\nc\n  d\n",
                      .written = spaces(32) + "a\f" + spaces(32) + "b\nc\n  d\n",
                      .line_count = 2},
        schedule_case{.name = "tail_copy_last_line_without_lf",
                      .input = "a\nrest",
                      .written = spaces(32) + "a\nrest",
                      .line_count = 1},
        schedule_case{.name = "overprinted_and_plain_lines_in_turn",
                      .input = "abc\n  a\rb\nabc\n",
                      .written = spaces(31) + "abc\n" + spaces(31) + "  a\r" + spaces(31) + "b\n" +
                                 spaces(31) + "abc\n"},
        schedule_case{.name = "centred_last_line_without_lf",
                      .input = "hello",
                      .written = spaces(30) + "hello"},
        schedule_case{.name = "copy_phases_change_nothing_and_warn_of_nothing",
                      .input = raw_line + raw_line + std::string(1500, 'y') + raw_line,
                      .written = raw_line + raw_line + std::string(1500, 'y') + raw_line,
                      .first_line = 2,
                      .line_count = 0},
        schedule_case{.name = "copy_phases_keep_cr_lf_up_to_ctrl_z",
                      .input = "x\r\ny\rz\r\n\032after\n",
                      .written = "x\r\ny\rz\r\n",
                      .first_line = 2,
                      .line_count = 0},
        schedule_case{.name = "centring_keeps_cr_lf_up_to_ctrl_z",
                      .input = "ab\r\n\032cd\n",
                      .written = spaces(31) + "ab\r\n"},
        schedule_case{.name = "cr_lf_and_lf_lines_each_keep_their_end",
                      .input = "one\r\n  two\nthree \r\n\r\n  \r\nab\rcd\r\nlast\r",
                      .written = spaces(31) + "one\r\n" + spaces(31) + "two\n" + spaces(30) +
                                 "three\r\n\r\n\r\n" + spaces(31) + "ab\r" + spaces(31) + "cd\r\n" +
                                 spaces(30) + "last\r" + spaces(30)},
        schedule_case{.name = "cr_lf_text_through_head_centring_and_tail",
                      .input = "h1\r\nh2\r\nab\r\ncd\r\nt1\r\nt2",
                      .written = "h1\r\nh2\r\n" + spaces(31) + "ab\r\n" + spaces(31) +
                                 "cd\r\nt1\r\nt2",
                      .first_line = 3,
                      .line_count = 2},
        schedule_case{.name = "cr_lf_after_1023_characters_stays_with_its_line",
                      .input = full + "\r\nb\r\n",
                      .written = full + "\r\n" + spaces(32) + "b\r\n"},
        schedule_case{.name = "line_of_1023_characters_counts_once",
                      .input = full + "\r\nb\r\n",
                      .written = full + "\r\nb\r\n",
                      .line_count = 1},
        schedule_case{
            .name = "bs_x_last_in_input_written_unchanged", .input = "\bX", .written = "\bX"},
        schedule_case{.name = "blanks_last_in_input_not_written",
                      .input = "a\n  \t\b",
                      .written = spaces(32) + "a\n"},
        schedule_case{.name = "line_of_1023_characters_keeps_its_lf",
                      .input = full + "\nb\n",
                      .written = full + "\n" + spaces(32) + "b\n"}),
    [](const auto& info) { return info.param.name; });

// The four leading blanks of the first line become an indent added to the usual pad of 32, already
// on that line; the second line, with no blanks of its own, gets the same.
TEST_F(engine_test, indent_from_text_applies_to_the_line_that_sets_it) {
  settings.indent_from_text = true;
  feed("    a\nb\n");
  schedule();
  EXPECT_EQ(written(), spaces(4 + 32) + "a\n" + spaces(4 + 32) + "b\n");
}

// 70000 lines is more than a 16-bit count can hold, yet the default limit still centres each of
// them.
TEST_F(engine_test, default_line_count_centres_every_line) {
  feed(repeated("a\n", 70000));
  schedule();
  EXPECT_TRUE(same_bytes(written(), repeated(spaces(32) + "a\n", 70000)));
}

// An explicit 65535 stops centring after that many lines and tail-copies the remaining 4465
// unchanged.
TEST_F(engine_test, explicit_line_count_centres_at_most_that_many) {
  settings.line_count = 65535;
  feed(repeated("a\n", 70000));
  schedule();
  EXPECT_TRUE(
      same_bytes(written(), repeated(spaces(32) + "a\n", 65535) + repeated("a\n", 70000 - 65535)));
}

// The CR of the last line but one is the last byte of the first read of the
// input, its LF the first byte of the second.
constexpr std::size_t lines_before = (read_size - 4) / 4;
// Holds only when read_size is a multiple of 4. The lines_before lines then fill bytes 0 to
// read_size - 5, xyz takes the next three, and its CR lands on byte read_size - 1; with a
// read_size of 16, say, three lines fill bytes 0 to 11, xyz 12 to 14, CR 15 and LF 16.
static_assert(lines_before * 4 + 3 == read_size - 1);

// The line after the CR LF line keeps the straddling line from being the last in the input.
std::string straddling_input() {
  return repeated("abc\n", lines_before) + "xyz\r\nend\n";
}

// Every line measures 3, so each gets (65 - 3) / 2 = 31, and the CR LF line keeps both of its
// bytes.
std::string straddling_centred() {
  return repeated(spaces(31) + "abc\n", lines_before) + spaces(31) + "xyz\r\n" + spaces(31) +
         "end\n";
}

// The same split CR LF met in each phase: a first_line of 65535 keeps the whole input in the head
// copy, the default centres it all, and line_count 0 tail-copies it all; each must take the split
// pair as one line end.
INSTANTIATE_TEST_SUITE_P(cr_lf_across_a_refill, schedule_phases,
                         ::testing::Values(schedule_case{.name = "head_copy",
                                                         .input = straddling_input(),
                                                         .written = straddling_input(),
                                                         .first_line = 65535},
                                           schedule_case{.name = "centring",
                                                         .input = straddling_input(),
                                                         .written = straddling_centred()},
                                           schedule_case{.name = "tail_copy",
                                                         .input = straddling_input(),
                                                         .written = straddling_input(),
                                                         .line_count = 0}),
                         [](const auto& info) { return info.param.name; });

// written() accumulates across both runs. The unended hello is centred and uses up the count of
// one, yet the next input starts a new line and a new count: x is centred and y copied.
TEST_F(engine_test, each_input_begins_afresh_after_a_last_line_without_end) {
  settings.line_count = 1;
  feed("hello");
  schedule();
  feed("x\ny\n");
  schedule();
  EXPECT_EQ(written(), spaces(30) + "hello" + spaces(32) + "x\ny\n");
}

// read_line first takes the 1023-byte line and returns its extent; after the rewind the schedule
// starts again from the first byte, so that line is written too, without a warning.
TEST_F(engine_test, rewound_input_is_read_afresh) {
  feed(full + "\nz\n");
  ASSERT_EQ(read_line(), 1023);
  rewind_input(input);
  schedule();
  EXPECT_EQ(written(), full + "\n" + spaces(32) + "z\n");
  EXPECT_EQ(errors(), "");
}

// The line that reaches the limit is 1023 columns wide, so it is copied without a pad and its LF
// with it; the next input then centres x and copies y.
TEST_F(engine_test, last_centred_line_at_the_limit_leaves_nothing_to_the_next_input) {
  settings.line_count = 1;
  feed(full + "\n");
  schedule();
  feed("x\ny\n");
  schedule();
  EXPECT_EQ(written(), full + "\n" + spaces(32) + "x\ny\n");
}

} // namespace
} // namespace midline::test_support
