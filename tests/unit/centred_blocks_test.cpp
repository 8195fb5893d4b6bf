// Blocks: print lines centred together, each block moved right as one, and
// the limits of what a block may hold.
#include "engine_fixture.h"

namespace midline::test_support {
namespace {

using blocks = option_settings::blocks;

// One block-mode case: the input fed, the exact bytes it must produce, and any settings beyond
// width and block mode.
struct block_case {
  std::string name;
  blocks mode;
  std::string input;
  std::string written;
  // Applied first in each pass, so the width of 20 and the block mode set afterwards take
  // precedence over anything given here.
  option_settings extra = {}; // width 20 is set for every case; other fields as given
};

void PrintTo(const block_case& c, std::ostream* os) {
  *os << c.name;
}

// Joins the engine fixture, which supplies settings, options, output and errors(), with a
// block_case parameter.
class block_table : public engine_test, public ::testing::WithParamInterface<block_case> {};

// Each case is centred with the vector classification on and off: they must
// agree.
TEST_P(block_table, centres_each_block_as_one) {
  const block_case& c = GetParam();
  for (const bool vectors : {true, false}) {
    SCOPED_TRACE(vectors ? "vectors" : "byte by byte");
    // Settings are reset from the case on each pass, so nothing set in the vector pass carries
    // over to the byte-by-byte pass.
    settings = c.extra;
    settings.width = 20;
    settings.block_mode = c.mode;
    options.vector_classification = vectors;
    // A fresh memory file for each pass means that each pass's output is compared alone, not
    // appended to the last.
    const int out = memory_file({});
    attach_output(output, out);
    feed(c.input);
    schedule();
    // The output is flushed before it is read back, so that bytes still buffered are counted.
    flush_output(output);
    EXPECT_EQ(file_contents(out), c.written);
    close(out);
  }
  // Warnings are checked once, after both passes, so a warning from either pass fails the case.
  EXPECT_EQ(errors(), "");
}

const std::string pad8 = spaces(8);

// Worked example: " /\\" and "/  \\" share a lead of 0 and an extent of 4, so both move by
// (20-4)/2 = 8. Without blocks, the first line alone measures 2 columns and moves 9. In the wide
// case, the common 2 blanks go and the remaining 31 columns exceed 20, so nothing is added.
INSTANTIATE_TEST_SUITE_P(
    rules, block_table,
    ::testing::Values(
        block_case{"drawing_keeps_its_shape", blocks::between_blank_lines, " /\\\n/  \\\n",
                   pad8 + " /\\\n" + pad8 + "/  \\\n"},
        block_case{"lines_alone_without_blocks", blocks::none, " /\\\n/  \\\n",
                   spaces(9) + "/\\\n" + pad8 + "/  \\\n"},
        block_case{"blank_line_ends_a_block", blocks::between_blank_lines, "ab\n\n  cdef\n",
                   spaces(9) + "ab\n\n" + pad8 + "cdef\n"},
        block_case{"whole_range_is_one_block", blocks::whole_range, "ab\n\n  cdef\n",
                   spaces(7) + "ab\n\n" + spaces(7) + "  cdef\n"},
        block_case{"blank_line_inside_takes_no_part", blocks::whole_range, "  ab\n    \ncd\n",
                   pad8 + "  ab\n\n" + pad8 + "cd\n"},
        block_case{"form_feed_ends_a_block", blocks::whole_range, "ab\f  cdef\n",
                   spaces(9) + "ab\f" + pad8 + "cdef\n"},
        block_case{"range_ends_the_block",
                   blocks::whole_range,
                   "a\nbbb\nccccc\n",
                   pad8 + "a\n" + pad8 + "bbb\nccccc\n",
                   {.line_count = 2}},
        block_case{"head_is_copied_first",
                   blocks::whole_range,
                   "x\n a\nbbb\n",
                   "x\n" + pad8 + " a\n" + pad8 + "bbb\n",
                   {.first_line = 2}},
        block_case{"overprinted_member", blocks::between_blank_lines, "abc\r___\n  x\n",
                   pad8 + "abc\r" + pad8 + "___\n" + pad8 + "  x\n"},
        block_case{"overstruck_member", blocks::between_blank_lines, "a\bab\ncccc\n",
                   pad8 + "a\bab\n" + pad8 + "cccc\n"},
        block_case{"cr_lf_kept", blocks::whole_range, "ab\r\n  cd\r\n",
                   pad8 + "ab\r\n" + pad8 + "  cd\r\n"},
        block_case{"last_line_without_end", blocks::whole_range, "ab\n cd",
                   pad8 + "ab\n" + pad8 + " cd"},
        block_case{"utf8_and_kept_escapes",
                   blocks::whole_range,
                   "中文\n\x1b[1m  x\x1b[0m\n",
                   pad8 + "中文\n" + pad8 + "\x1b[1m  x\x1b[0m\n",
                   {.utf8 = true, .keep_escapes = true}},
        block_case{"wider_than_the_width_loses_only_common_blanks", blocks::whole_range,
                   "   " + std::string(30, 'x') + "\n  " + std::string(30, 'y') + "\n",
                   " " + std::string(30, 'x') + "\n" + std::string(30, 'y') + "\n"},
        block_case{"indent_from_the_first_line_read",
                   blocks::whole_range,
                   "    a\n  bbb\n",
                   spaces(12) + "  a\n" + spaces(12) + "bbb\n",
                   {.indent_from_text = true}}),
    [](const auto& info) { return info.param.name; });

std::string repeated(const std::string& line, std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i)
    text += line;
  return text;
}

// The one warning expected when a block outgrows its limit and is centred in parts.
const std::string too_long = "midline: block too long, centred in parts.\n";

// The block held when the 8193rd line arrives is centred by its own
// measures; a new block starts with that line. One warning an input.
TEST_F(engine_test, block_of_more_than_8192_lines_is_centred_in_parts) {
  // The first block is the 9-column line plus 8191 one-column lines, shifted by (20-9)/2 = 5. The
  // next 8192 lines and the last single line each get (20-1)/2 = 9, and the limit is met twice
  // with one warning.
  settings.width = 20;
  settings.block_mode = option_settings::blocks::whole_range;
  feed("xxxxxxxxx\n" + repeated("x\n", 8191 + 8193));
  schedule();
  EXPECT_TRUE(same_bytes(written(), spaces(5) + "xxxxxxxxx\n" + repeated(spaces(5) + "x\n", 8191) +
                                        repeated(spaces(9) + "x\n", 8192) + spaces(9) + "x\n"));
  EXPECT_EQ(errors(), too_long);
}

TEST_F(engine_test, block_of_more_than_a_mebibyte_is_centred_in_parts) {
  settings.width = 20;
  settings.block_mode = option_settings::blocks::whole_range;
  // Every line is 1001 bytes. 1047 of them make 1048047 bytes, within 1048576, while 1048 would
  // not fit.
  const std::string body(998, 'a');
  // 1001 bytes a line: 1047 lines fit in a block, the 1048th starts the
  // next.
  feed(body + "aa\n" + repeated("  " + body + "\n", 2099));
  schedule();
  const std::string out = written();
  // The first block holds the 1000-column unindented line, so its common lead is 0 and it is
  // copied as is. Later blocks share the two leading blanks, which are removed but with no shift
  // added, since 998 columns exceed the width.
  EXPECT_TRUE(same_bytes(out, body + "aa\n" + repeated("  " + body + "\n", 1046) +
                                  repeated(body + "\n", 1047) + repeated(body + "\n", 6)));
  EXPECT_EQ(errors(), too_long);
}

} // namespace
} // namespace midline::test_support
