// Blocks from the command line: a calendar and a drawing keep their shape.
#include "harness.h"

#include <gtest/gtest.h>

#include <string>

namespace e2e {
namespace {

std::string spaces(std::size_t n) {
  return std::string(n, ' ');
}

// Each line of `text` behind `n` more blanks; empty lines stay empty.
std::string shifted(const std::string& text, std::size_t n) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    out += (line.empty() ? "" : spaces(n)) + line + "\n";
    at = end + 1;
  }
  return out;
}

// A month as calendars print it: 20 columns at most, trailing blanks gone.
const std::string month = "   December 2026\n"
                          "Su Mo Tu We Th Fr Sa\n"
                          "       1  2  3  4  5\n"
                          " 6  7  8  9 10 11 12\n"
                          "13 14 15 16 17 18 19\n"
                          "20 21 22 23 24 25 26\n"
                          "27 28 29 30 31\n";

TEST(blocks, calendar_keeps_its_columns) {
  sandbox box;
  box.write("cal", month);
  const outcome r = run(box, {.argv = {"midline", "-l40", "-b1", "cal"}});
  // 20 columns wide from column 0: (40 - 20) / 2 = 10 blanks before each line.
  EXPECT_EQ(r.out, shifted(month, 10));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

const std::string drawing = "  /\\_/\\\n"
                            " ( o.o )\n"
                            "  > ^ <\n"
                            "\n"
                            "   xxxxx\n";

TEST(blocks, blank_line_ends_a_block_unless_the_range_is_one) {
  sandbox box;
  box.write("d", drawing);
  const outcome b1 = run(box, {.argv = {"midline", "-l40", "-b1", "d"}});
  // The cat spans columns 1 to 8, centred by 16; the row of x, 3 to 8, by 17.
  EXPECT_EQ(b1.out, shifted(drawing.substr(0, 25), 15) + "\n" + spaces(17) + "xxxxx\n");
  const outcome b2 = run(box, {.argv = {"midline", "-l40", "-b2", "d"}});
  EXPECT_EQ(b2.out, shifted(drawing, 15));
  EXPECT_EQ(b1.status, 0);
  EXPECT_EQ(b2.status, 0);
}

TEST(blocks, each_input_takes_the_mode_before_it) {
  sandbox box;
  box.write("d", " ab\nabcd\n");
  const outcome r = run(box, {.argv = {"midline", "-l20", "-b2", "d", "-b", "d"}});
  EXPECT_EQ(r.out,
            spaces(8) + " ab\n" + spaces(8) + "abcd\n" + spaces(9) + "ab\n" + spaces(8) + "abcd\n");
  EXPECT_EQ(r.status, 0);
}

TEST(blocks, too_long_is_said_once_before_the_parts) {
  sandbox box;
  std::string lines;
  for (int i = 0; i < 9000; ++i)
    lines += "x\n";
  box.write("many", lines);
  const outcome r = run(
      box, {.program = "/bin/sh",
            .argv = {"sh", "-c", "exec \"$0\" -l20 -b2 many 2>&1 | head -c 60", midline_binary}});
  // The message first, then the first block, cut at 60 bytes.
  EXPECT_EQ(r.out, "midline: block too long, centred in parts.\n" + spaces(9) + "x\n" + spaces(6));
}

} // namespace
} // namespace e2e
