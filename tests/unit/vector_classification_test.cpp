// Lines are found and measured with the vector classification, which tells
// plain bytes and line ends apart many at a time; off, one byte at a time.
// What is written must be the same byte for byte, so each input is centred
// with it on and off and compared; with it on, both with AVX2 (where the
// processor has it) and with the baseline vectors.
#include "engine_fixture.h"

#include "engine/columns/byte_classify.h"

#include <random>
#include <span>
#include <vector>

namespace midline::test_support {
namespace {

struct bulk_settings {
  std::int16_t width;
  std::int16_t indent;
};

constexpr bulk_settings settings_to_try[] = {
    {65, 0}, {20, 0}, {40, 7}, {0, 0}, {-1, 0}, {30000, -30000}, {-32768, 30000}, {80, 75},
};

class vector_classification_test : public engine_test {
protected:
  enum class path { wide, baseline, one_by_one };

  std::string centre(std::string_view text, bulk_settings chosen, path taken) {
    settings = {};
    settings.utf8 = utf8;
    settings.ambiguous_wide = ambiguous_wide;
    settings.width = chosen.width;
    settings.indent = chosen.indent;
    const int out = memory_file({});
    attach_output(output, out);
    options.vector_classification = taken != path::one_by_one;
    options.wide_vectors = taken == path::wide;
    feed(text);
    schedule();
    flush_output(output);
    std::string written = file_contents(out);
    close(out);
    return written;
  }

  bool utf8 = false;
  bool ambiguous_wide = false;

  void expect_same_both_ways(std::string_view text,
                             std::span<const bulk_settings> to_try = settings_to_try) {
    for (const bulk_settings chosen : to_try) {
      const std::string one_by_one = centre(text, chosen, path::one_by_one);
      for (const path vectors : {path::wide, path::baseline})
        EXPECT_TRUE(same_bytes(centre(text, chosen, vectors), one_by_one))
            << (vectors == path::wide ? "AVX2" : "baseline") << ", width " << chosen.width
            << ", indent " << chosen.indent << ", input "
            << ::testing::PrintToString(std::string(text.substr(0, 200)));
    }
  }
};

TEST_F(vector_classification_test, agrees_on_lines_chosen_for_their_edges) {
  const std::string lines[] = {
      "hello world\n",
      "   indented\n",
      "\ttab first\n",
      " \t \tmixed lead\n",
      "a\tb\tc\n",
      "trailing blanks   \n",
      "trailing tab\t\n",
      "   \t  \n",
      "\n",
      "form feed\fnext\n",
      "cr lf\r\nnext\r\n",
      "bold B\bBO\bOL\bLD\bD\n",
      "_\bu_\bn_\bd_\be_\br\n",
      "\bX at column minus one\n",
      "  \b\bab\n",
      "abc\b\b  \n",
      "x\b\b\b\b\b\b\b\b\tX\n",
      "tab after bs\b\tx\n",
      "over\rprint\n",
      "esc \033 dropped\n",
      std::string(62, 'a') + "\n",
      std::string(63, 'a') + "\n",
      std::string(64, 'a') + "\n",
      std::string(63, ' ') + "x\n",
      std::string(62, 'a') + "\r\n",
      std::string(63, 'a') + "\r\n",  // its LF opens the second stretch
      std::string(127, 'a') + "\r\n", // its LF lies past the classified bytes
      "tab\tthen cr lf\r\n",
      "cr\rthen cr lf\r\n",
      std::string(1005, 'b') + "\n",
      std::string(1022, 'c') + "\n",
      std::string(1030, 'd') + "\n",
      std::string(126, '\t') + "x\n",
      "no line end",
  };
  for (const std::string& line : lines) {
    expect_same_both_ways(line);
    expect_same_both_ways(line + line + "tail\n");
  }
}

// Lines drawn from the bytes that shape a print line, at lengths around the
// vectors' widths and past the length lines were once cut at.
TEST_F(vector_classification_test, agrees_on_random_lines) {
  std::mt19937 draw(20261212);
  const std::string alphabet = "    aaaaxx__\t\b\b\r\n\f\033";
  std::string text;
  for (int line = 0; line < 3000; ++line) {
    const int length = std::uniform_int_distribution<int>(0, line % 10 == 0 ? 1100 : 140)(draw);
    for (int i = 0; i < length; ++i)
      text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(draw)];
    text += "\n";
  }
  // The wrap-around settings shift every line by thousands of blanks: the
  // table above covers them.
  expect_same_both_ways(text, std::span(settings_to_try).first(4));
}

// UTF-8 lines, where columns are not bytes: wide, zero-width and ambiguous
// characters, tabs after them, and ill-formed bytes and controls.
TEST_F(vector_classification_test, agrees_on_random_utf8_lines) {
  std::mt19937 draw(20261213);
  const std::string units[] = {" ",      " ",      "a",        "a",    "\t",    "é",      "中",
                               "\u0301", "±",      "😀",        "\b",   "\xff",  "\xe4",   "\u0085",
                               "\u00ad", "\r",     "\f",       "\r\n", "x",     "\u200b", "’",
                               "—",      "\u0308", "\xe2\x80", "\xcc", "\u2028"};
  std::string text;
  for (int line = 0; line < 3000; ++line) {
    const int length = std::uniform_int_distribution<int>(0, line % 10 == 0 ? 500 : 60)(draw);
    for (int i = 0; i < length; ++i) {
      const auto k = std::uniform_int_distribution<std::size_t>(0, std::size(units) - 1)(draw);
      // Mostly plain text, so that runs of plain bytes cross vectors.
      text += std::uniform_int_distribution<int>(0, 9)(draw) < 7 ? units[k % 7] : units[k];
    }
    text += "\n";
  }
  // A short line of UTF-8 text may hold a tab in every other byte.
  std::string tabs = "é";
  for (int i = 0; i < 60; ++i)
    tabs += "\tx";
  text += tabs + "\n" + tabs.substr(0, 100) + "\n";
  utf8 = true;
  for (const bool wide : {false, true}) {
    ambiguous_wide = wide;
    expect_same_both_ways(text, std::span(settings_to_try).first(4));
  }
}

} // namespace
} // namespace midline::test_support
