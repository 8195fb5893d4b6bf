// Widths and cluster properties of code points chosen for the rule that
// decides each, checked against the Unicode data files; and the grapheme
// cluster boundaries of every case in the UCD's own segmentation test.
#include "engine/columns/unicode_properties.h"
#include "unit/grapheme_break_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace midline {
namespace {

std::string hex(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// The expected values below are those of the UCD 17.0 files.
TEST(unicode_properties, version) {
  EXPECT_STREQ(unicode_version, "17.0.0");
  EXPECT_STREQ(test::grapheme_break_version, unicode_version);
}

struct width_case {
  char32_t c;
  width_class width;
  const char* why;
};

TEST(unicode_properties, width_of_code_points) {
  using enum width_class;
  const width_case cases[] = {
      {U'A', one, "Na"},
      {0x00E9, ambiguous, "e acute is East Asian Ambiguous"},
      {0x0301, zero, "Mn"},
      {0x20DD, zero, "Me"},
      {0x302A, zero, "Mn, though East Asian Wide"},
      {0x00AD, one, "soft hyphen: Cf and East Asian Ambiguous, yet shown"},
      {0x0600, one, "Cf, a prepended concatenation mark"},
      {0x200B, zero, "Cf"},
      {0x200D, zero, "ZWJ"},
      {0xFEFF, zero, "Cf"},
      {0xFE0F, zero, "variation selector"},
      {0xE0100, zero, "variation selector supplement"},
      {0x1160, zero, "Hangul medial vowel"},
      {0xD7B0, zero, "Hangul medial vowel, extended"},
      {0x1100, two, "Hangul leading consonant, W"},
      {0x4E2D, two, "W"},
      {0x3000, two, "ideographic space, F"},
      {0xFF21, two, "fullwidth A, F"},
      {0x1F600, two, "emoji, W"},
      {0x2764, one, "heavy heart, N"},
      {0x1F1E6, one, "regional indicator, N"},
      {0x00B1, ambiguous, "A"},
      {0x2018, ambiguous, "A"},
      {0xE000, ambiguous, "private use, A"},
      {0xFA6E, two, "unassigned among the CJK compatibility ideographs"},
      {0x3FFFD, two, "unassigned in plane 3"},
      {0x2FFFE, one, "noncharacter at the end of plane 2"},
      {0x1FAFF, one, "unassigned among the emoji, N"},
      {0x0378, one, "unassigned"},
      {0xFFFF, one, "noncharacter"},
      {0x10FFFF, one, "noncharacter, the last code point"},
  };
  for (const width_case& w : cases)
    EXPECT_EQ(width_of(w.c), w.width) << hex(w.c) << ": " << w.why;
}

struct properties_case {
  char32_t c;
  cluster_break kind;
  conjunct_break conjunct;
  bool pictographic;
  bool emoji;
};

TEST(unicode_properties, cluster_properties_of_code_points) {
  using enum cluster_break;
  using conjunct = conjunct_break;
  const properties_case cases[] = {
      {U'a', other, conjunct::none, false, false},
      {0x000D, cr, conjunct::none, false, false},
      {0x000A, lf, conjunct::none, false, false},
      {0x200B, control, conjunct::none, false, false},
      {0x0301, extend, conjunct::extend, false, false},
      {0x200D, zwj, conjunct::extend, false, false},
      {0x1F1E6, regional_indicator, conjunct::none, false, true},
      {0x0600, prepend, conjunct::none, false, false},
      {0x0903, spacing_mark, conjunct::none, false, false},
      {0x1100, l, conjunct::none, false, false},
      {0x1160, v, conjunct::none, false, false},
      {0x11A8, t, conjunct::none, false, false},
      {0xAC00, lv, conjunct::none, false, false},
      {0xAC01, lvt, conjunct::none, false, false},
      {0x0915, other, conjunct::consonant, false, false},
      {0x094D, extend, conjunct::linker, false, false},
      {0x00A9, other, conjunct::none, true, true},
      {0x1FC00, other, conjunct::none, true, false}, // unassigned, yet pictographic
      {U'#', other, conjunct::none, false, true},    // the keycap bases: emoji, not pictographic
      {U'*', other, conjunct::none, false, true},
      {U'0', other, conjunct::none, false, true},
      {U'9', other, conjunct::none, false, true},
      {0x20E3, extend, conjunct::extend, false, false}, // the keycap mark
      {0x1F3FB, extend, conjunct::extend, false, true}, // a skin tone modifier
      {0x10FFFF, other, conjunct::none, false, false},
  };
  for (const properties_case& p : cases) {
    const cluster_properties got = cluster_properties_of(p.c);
    EXPECT_EQ(got.kind, p.kind) << hex(p.c);
    EXPECT_EQ(got.conjunct, p.conjunct) << hex(p.c);
    EXPECT_EQ(got.pictographic, p.pictographic) << hex(p.c);
    EXPECT_EQ(got.emoji, p.emoji) << hex(p.c);
  }
}

std::string show(const test::grapheme_break_case& g, unsigned breaks) {
  std::string text;
  for (unsigned i = 0; i < g.size; ++i)
    text += std::string((breaks >> i & 1) != 0 ? "| " : "  ") + hex(g.text[i]) + " ";
  return text + "|";
}

// Feeds a case to a fresh state and checks where its boundaries fall.
void expect_breaks(const test::grapheme_break_case& g) {
  cluster_state state;
  unsigned breaks = 0;
  for (unsigned i = 0; i < g.size; ++i)
    breaks |= (cluster_break_before(state, g.text[i]) ? 1u : 0u) << i;
  EXPECT_EQ(breaks, g.breaks) << "got      " << show(g, breaks) << "\nexpected "
                              << show(g, g.breaks);
}

TEST(unicode_properties, grapheme_break_test_cases) {
  for (const test::grapheme_break_case& g : test::grapheme_break_cases)
    expect_breaks(g);
}

// Runs longer than the UCD's cases, where the state must carry the context
// of a rule: bit i of the mask is a boundary before code point i.
TEST(unicode_properties, grapheme_breaks_over_longer_runs) {
  const test::grapheme_break_case cases[] = {
      // GB11 takes Extend only between the pictograph and the ZWJ.
      {5, 0b10001, {0x1F600, 0x200D, 0x0301, 0x200D, 0x1F600}},
      {5, 0b00001, {0x1F600, 0x0301, 0x0301, 0x200D, 0x1F600}},
      // Regional indicators pair off from the first of a run.
      {6, 0b010101, {0x1F1E6, 0x1F1E7, 0x1F1E8, 0x1F1E9, 0x1F1EA, 0x1F1EB}},
      {6, 0b101011, {U'a', 0x1F1E6, 0x1F1E7, 0x1F1E8, 0x1F1E9, 0x1F1EA}},
      // GB9c: a Linker anywhere among the Extends joins the next consonant;
      // each consonant starts afresh.
      {6, 0b000001, {0x0915, 0x0301, 0x094D, 0x0301, 0x0924, 0x0301}},
      {6, 0b100001, {0x0915, 0x094D, 0x0924, 0x0301, 0x0301, 0x0915}},
  };
  for (const test::grapheme_break_case& g : cases)
    expect_breaks(g);
}

} // namespace
} // namespace midline
