// Placement and emit: one print line, at a given width and indent, to the
// exact bytes written.
#include "engine_fixture.h"

namespace midline::test_support {
namespace {

// One line fed to a fresh engine and the exact bytes the schedule must write for it; width and
// indent are 16-bit, so the cases near 30000 make their sums wrap.
struct writer_case {
  std::string name;
  std::string input; // one print line, as the reader takes it in
  // The output byte for byte, with the line end present or absent as in the input.
  std::string written;
  std::int16_t width = 65;
  std::int16_t indent = 0;
};

// Makes gtest name a failing case by its name alone rather than print its long byte strings.
void PrintTo(const writer_case& c, std::ostream* os) {
  *os << c.name;
}

class writer : public engine_test, public ::testing::WithParamInterface<writer_case> {};

// The schedule runs over the whole fed input, and written() flushes the output before reading it
// back.
TEST_P(writer, writes_the_line_centred) {
  const writer_case& c = GetParam();
  settings.width = c.width;
  settings.indent = c.indent;
  feed(c.input);
  schedule();
  EXPECT_EQ(written(), c.written);
}

// Texts of 55 columns exactly fill the room that width 65 leaves after indent 10, and 56 is one
// column more than that room.
const std::string w55(55, 'w');
const std::string w56(56, 'w');
const std::string w70(70, 'w');

// The expected bytes follow one rule. The text width is extent less lead, and the pad is (width -
// text width) / 2 rounded down, so an odd column goes right. The indent is written only when
// positive, and the pad only when positive and when the text fits in width - indent, all in 16-bit
// arithmetic. For width 65, indent 10 and text 11 the room is 55 and the pad 27, so 37 blanks.
// Each CR segment gets the same blanks once the lead is cut from it, and a line of zero text width
// is written as stored.
INSTANTIATE_TEST_SUITE_P(
    edges, writer,
    ::testing::Values(
        writer_case{"words", "hello world\n", spaces(27) + "hello world\n"},
        writer_case{"lead_removed", "   abc\n", spaces(31) + "abc\n"},
        writer_case{"ff_terminator", "ab\f", spaces(31) + "ab\f"},
        writer_case{"expanded_tab", "\tx\n", spaces(32) + "x\n"},
        writer_case{"every_segment_moved_alike", "   hello\r     world\n",
                    spaces(29) + "hello\r" + spaces(29) + "  world\n"},
        writer_case{"overstrike", "a\b_\n", spaces(32) + "a\b_\n"},
        writer_case{"empty_line", "\n", "\n"}, writer_case{"blank_line", "     \n", "\n"},
        writer_case{"bare_cr_segment_first", "   \r    hello\n",
                    spaces(29) + "\r" + spaces(29) + " hello\n"},
        writer_case{"bare_lf_segment_last", "   x\r      \n",
                    spaces(32) + "x\r" + spaces(32) + "\n"},
        writer_case{"empty_segment_after_last_cr", "    ab\r   ",
                    spaces(31) + " ab\r" + spaces(31)},
        writer_case{"no_terminator", "hello", spaces(30) + "hello"},
        writer_case{"odd_room_extra_column_right", "abcdefghij\n", spaces(27) + "abcdefghij\n"},
        writer_case{"zero_text_width_written_unchanged", "  \b\bab\n", "  \b\bab\n"},
        writer_case{.name = "indent_and_pad",
                    .input = "hello world\n",
                    .written = spaces(37) + "hello world\n",
                    .indent = 10},
        writer_case{.name = "indent_on_every_segment",
                    .input = "   hello\r     world\n",
                    .written = spaces(33) + "hello\r" + spaces(33) + "  world\n",
                    .indent = 4},
        writer_case{.name = "text_as_wide_as_room",
                    .input = w55 + "\n",
                    .written = spaces(15) + w55 + "\n",
                    .indent = 10},
        writer_case{.name = "text_wider_than_room",
                    .input = "  " + w56 + "\n",
                    .written = spaces(10) + w56 + "\n",
                    .indent = 10},
        writer_case{"text_wider_than_width", "   " + w70 + "\n", w70 + "\n"},
        writer_case{.name = "width_0", .input = "  abc\n", .written = "abc\n", .width = 0},
        writer_case{.name = "negative_indent_still_tested",
                    .input = "abc\n",
                    .written = spaces(31) + "abc\n",
                    .indent = -5},
        writer_case{.name = "negative_pad_writes_nothing",
                    .input = spaces(4) + std::string(50, 'n') + "\n",
                    .written = std::string(50, 'n') + "\n",
                    .width = 10,
                    .indent = -100},
        writer_case{.name = "room_wraps_negative",
                    .input = "  abc\n",
                    .written = "abc\n",
                    .width = 30000,
                    .indent = -30000},
        writer_case{.name = "room_wraps_positive_pad_negative",
                    .input = "abc\n",
                    .written = spaces(30000) + "abc\n",
                    .width = -30000,
                    .indent = 30000},
        // -32000 - 1000 wraps to 32536, halved: 16268.
        writer_case{.name = "pad_difference_wraps",
                    .input = std::string(1000, 'w') + "\n",
                    .written = spaces(31000 + 16268) + std::string(1000, 'w') + "\n",
                    .width = -32000,
                    .indent = 31000}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace midline::test_support
