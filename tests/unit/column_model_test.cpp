// The column model as plain values: bytes of one print line in, the stored
// text and its measures out, with no input, output or warnings; and the bulk
// path's closed forms, which must give what folding the model gives.
#include "engine/bulk_columns.h"
#include "engine/column_model.h"
#include "engine/print_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace midline {
namespace {

// Lays the accepted bytes of one print line into a record by the model.
print_line fold(const std::string& bytes) {
  print_line line;
  line_builder b(line, option_settings{});
  begin_segment(b);
  bool closed = false;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    closed = ends_segment(c);
    if (!closed) {
      take(b, c);
      continue;
    }
    close_segment(b, c);
    if (c == carriage_return)
      begin_segment(b);
  }
  if (!closed || bytes.back() == carriage_return)
    close_segment(b, 0);
  return line;
}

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
  const print_line line = fold(c.bytes);
  EXPECT_EQ(std::string(line.line_buffer, line.line_length), c.stored);
  EXPECT_EQ(line.line_buffer[line.line_length], '\0');
  EXPECT_EQ(line.lead, c.lead);
  EXPECT_EQ(line.extent, c.extent);
}

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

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

TEST(column_model_rules, tab_advance_from_either_side_of_zero) {
  const struct {
    std::int16_t from;
    std::int16_t moved;
  } cases[] = {{0, 8}, {1, 7}, {7, 1}, {8, 8}, {13, 3}, {-1, 9}, {-7, 15}, {-8, 8}, {-9, 9}};
  for (const auto& c : cases)
    EXPECT_EQ(tab_advance(c.from), c.moved) << "from column " << c.from;
}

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

// Bytes drawn from `alphabet`, up to 127 of them: in the bulk path the line
// end follows them within 128 bytes.
std::string draw_bytes(std::mt19937& draw, const std::string& alphabet) {
  const auto n = std::uniform_int_distribution<std::size_t>(1, 127)(draw);
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i)
    bytes += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(draw)];
  return bytes;
}

wide_mask mask_of(const std::string& bytes, char c) {
  wide_mask m = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    m |= bytes[i] == c ? wide_mask{1} << i : 0;
  return m;
}

TEST(closed_forms, column_after_folds_advance) {
  std::mt19937 draw(9);
  for (int round = 0; round < 20000; ++round) {
    const std::string bytes = draw_bytes(draw, "ab \t\t");
    const auto from = std::uniform_int_distribution<unsigned>(0, 10)(draw) %
                      static_cast<unsigned>(bytes.size() + 1);
    const auto start = std::uniform_int_distribution<std::int16_t>(0, 40)(draw);
    segment_columns s{start, 0};
    for (std::size_t i = from; i < bytes.size(); ++i)
      advance(s, static_cast<unsigned char>(bytes[i]));
    const wide_mask tabs = mask_of(bytes, '\t') & ~bits_below<wide_mask>(from);
    ASSERT_EQ(column_after(tabs, from, static_cast<unsigned>(bytes.size()),
                           static_cast<std::size_t>(start)),
              static_cast<std::size_t>(s.column))
        << testing::PrintToString(bytes) << " from byte " << from << ", column " << start;
  }
}

TEST(closed_forms, lead_column_folds_advance) {
  std::mt19937 draw(10);
  // Few tabs among many blanks, so that runs of eight blanks before a tab,
  // which the closed form leaves to the loop, come up too.
  for (const std::string alphabet : {" \t", "       \t"}) {
    for (int round = 0; round < 20000; ++round) {
      const std::string bytes = draw_bytes(draw, alphabet);
      segment_columns s{0, 0};
      for (const char c : bytes)
        advance(s, static_cast<unsigned char>(c));
      ASSERT_EQ(lead_column(mask_of(bytes, '\t'), mask_of(bytes, ' '),
                            static_cast<unsigned>(bytes.size())),
                static_cast<std::size_t>(s.column))
          << testing::PrintToString(bytes);
    }
  }
}

TEST(closed_forms, overstruck_column_folds_advance_close_and_trim) {
  std::mt19937 draw(11);
  for (int round = 0; round < 20000; ++round) {
    const std::string bytes = draw_bytes(draw, "ab _  \b\b\b");
    const std::size_t last_kept = bytes.find_last_not_of(" \b");
    const unsigned kept_end =
        last_kept == std::string::npos ? 0 : static_cast<unsigned>(last_kept) + 1;
    const int column = overstruck_column(mask_of(bytes, '\b'), mask_of(bytes, ' '), kept_end,
                                         static_cast<unsigned>(bytes.size()));
    ASSERT_EQ(std::max(column, 0), fold(bytes).extent) << testing::PrintToString(bytes);
  }
}

} // namespace
} // namespace midline
