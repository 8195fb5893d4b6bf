// The column model as plain values: bytes of one print line in, the text
// written unmoved and its measures out, with no input or warnings; and the
// vector classification, which must give what the byte loop gives.
#include "engine/columns/byte_classify.h"
#include "engine/columns/column_model.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace midline {
namespace {

// One line's bytes, the text written unmoved as stored, and its lead and extent in columns.
struct model_case {
  std::string name;
  std::string bytes;
  std::string stored;
  int lead;
  int extent;
};

void PrintTo(const model_case& c, std::ostream* os) {
  *os << c.name;
}

class column_model : public testing::TestWithParam<model_case> {};

TEST_P(column_model, stores_and_measures) {
  const model_case& c = GetParam();
  // measure_bytes runs the engine's measure over one line and yields the stored text, lead and
  // extent compared below.
  const test_support::measured_line line = test_support::measure_bytes(c.bytes);
  EXPECT_EQ(line.stored, c.stored);
  EXPECT_EQ(line.lead, c.lead);
  EXPECT_EQ(line.extent, c.extent);
}

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

// Traces: "abc\b\b  " reaches column 3, backs to 1, and the trimmed blanks give extent 1. Eight BS
// put the column at -8, and the tab then reaches 0, so X ends at 1. "    " alone gives lead 4 and
// extent 0.
INSTANTIATE_TEST_SUITE_P(
    values, column_model,
    testing::Values(
        model_case{"leading_blanks", "   abc\n", "   abc\n", 3, 6},
        model_case{"leading_tab", "\tabc\n", blanks(8) + "abc\n", 8, 11},
        model_case{"blanks_and_tabs_lead_together", " \t \tx\n", blanks(16) + "x\n", 16, 17},
        model_case{"inner_tab", "a\tb\n", "a" + blanks(7) + "b\n", 0, 9},
        model_case{"tab_one_short_of_a_stop", "abcdefg\tx\n", "abcdefg x\n", 0, 9},
        model_case{"trailing_blanks_trimmed", "abc  \n", "abc\n", 0, 3},
        model_case{"trailing_tab_trimmed", "abc\t\f", "abc\f", 0, 3},
        model_case{"overstrike_kept", "ab\b_\n", "ab\b_\n", 0, 2},
        model_case{"trailing_bs_trimmed_keeps_high_water", "abc\b\b\n", "abc\n", 0, 3},
        model_case{"blanks_after_bs_give_columns_back", "abc\b\b  \n", "abc\n", 0, 1},
        model_case{"segments_share_lead_and_extent", "   hello\r     world\n",
                   "   hello\r     world\n", 3, 10},
        model_case{"blank_segment_counts_for_lead", "   \r  abc\n", "\r  abc\n", 2, 5},
        model_case{"trim_stops_at_the_cr", "      X\r  \n", "      X\r\n", 2, 7},
        model_case{"empty_line", "\n", "\n", 0, 0}, model_case{"blank_line", "    \n", "\n", 4, 0},
        model_case{"bs_over_leading_blanks", "  \b\bab\n", "  \b\bab\n", 2, 2},
        model_case{"bs_at_column_0", "\bX\n", "\bX\n", 0, 0},
        model_case{"tab_from_column_minus_1", "\b\tX\n", "\b" + blanks(9) + "X\n", 0, 9},
        model_case{"tab_from_column_minus_8", std::string(8, '\b') + "\tX\n",
                   std::string(8, '\b') + blanks(8) + "X\n", 0, 1},
        model_case{"tab_from_column_minus_9", std::string(9, '\b') + "\tX\n",
                   std::string(9, '\b') + blanks(9) + "X\n", 0, 1},
        model_case{"no_line_end", "hello", "hello", 0, 5}),
    [](const auto& info) { return info.param.name; });

// Cases from 0 upwards move to the next multiple of 8. Below zero, -1 and -7 land on 8, while -8
// and -9 land on 0.
TEST(column_model_rules, tab_advance_from_either_side_of_zero) {
  const struct {
    std::int16_t from;
    std::int16_t moved;
  } cases[] = {{0, 8}, {1, 7}, {7, 1}, {8, 8}, {13, 3}, {-1, 9}, {-7, 15}, {-8, 8}, {-9, 9}};
  for (const auto& c : cases)
    EXPECT_EQ(tab_advance(c.from), c.moved) << "from column " << c.from;
}

// classify alone rejects vertical tab, NUL, ESC, DEL and bytes from 0x80 up; the column model uses
// Ctrl-Z and FF as their own classes.
TEST(column_model_rules, byte_classes) {
  const struct {
    unsigned char c;
    byte_class k;
  } cases[] = {{' ', byte_class::blank},      {'!', byte_class::printable},
               {'~', byte_class::printable},  {'\t', byte_class::tab},
               {'\b', byte_class::backspace}, {'\r', byte_class::carriage_return},
               {'\n', byte_class::line_end},  {'\f', byte_class::line_end},
               {26, byte_class::ctrl_z},      {'\v', byte_class::rejected},
               {0, byte_class::rejected},     {27, byte_class::rejected},
               {127, byte_class::rejected},   {0xe9, byte_class::rejected}};
  for (const auto& c : cases)
    EXPECT_EQ(classify(c.c), c.k) << "byte " << static_cast<int>(c.c);
}

// Every classification the vectors make is the one the byte loop makes, at
// every length and offset, so that the ends of vectors are covered too.
TEST(byte_classification, vectors_agree_with_the_byte_loop) {
  // A fixed seed makes every run draw the same bytes, so a failure repeats.
  std::mt19937 draw(9);
  // The counted 14 bytes cover each byte class; the NUL is appended after them as a single char.
  const std::string alphabet = std::string("ab ~\t\b\r\n\f\x1a\x1b\x7f\x80\xff", 14) + '\0';
  // The narrow width is always tested; the wide one only where the processor reports AVX2.
  std::vector<vector_width> widths = {vector_width::narrow};
  if (processor_has_avx2())
    widths.push_back(vector_width::wide);
  for (int round = 0; round < 20000; ++round) {
    // Mostly plain, or mostly blanks, so that runs cross many vectors before
    // they stop.
    const auto n = std::uniform_int_distribution<std::size_t>(0, 100)(draw);
    // Even rounds fill with printable 'a', odd rounds with blanks, so the plain and blank runs
    // both get long tests.
    const char filler = round % 2 == 0 ? 'a' : ' ';
    std::string bytes;
    // Each byte is the filler 30 times in 31, and otherwise a byte drawn from the alphabet.
    for (std::size_t i = 0; i < n; ++i)
      bytes +=
          std::uniform_int_distribution<int>(0, 30)(draw) != 0
              ? filler
              : alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(draw)];
    // Vectors may read past the bytes, as past a line; what lies there counts for nothing.
    const std::string storage = bytes + std::string(readable_past_line, ' ');
    // The scans get n as the length but point into storage, whose padding stays readable past the
    // end.
    const auto* const p = reinterpret_cast<const unsigned char*>(storage.data());
    for (const vector_width w : widths) {
      // Width none, the byte loop, is the reference; ASSERT stops the test at the first
      // disagreement and prints the bytes that caused it.
      ASSERT_EQ(plain_prefix(p, n, w), plain_prefix(p, n, vector_width::none))
          << testing::PrintToString(bytes);
      ASSERT_EQ(blank_prefix(p, n, w), blank_prefix(p, n, vector_width::none))
          << testing::PrintToString(bytes);
      // Both the stop offset and the plain result of scan_line must agree, with plain tracking
      // both off and on.
      for (const bool track_plain : {false, true}) {
        const line_scan by_vectors = scan_line(p, n, w, track_plain);
        const line_scan by_bytes = scan_line(p, n, vector_width::none, track_plain);
        ASSERT_EQ(by_vectors.stop, by_bytes.stop) << testing::PrintToString(bytes);
        ASSERT_EQ(by_vectors.plain, by_bytes.plain) << testing::PrintToString(bytes);
      }
    }
  }
}

} // namespace
} // namespace midline
