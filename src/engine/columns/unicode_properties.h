// What the engine needs to know of a Unicode code point: the columns it fills
// and how it joins a grapheme cluster. The answers come from tables generated
// from the Unicode Character Database (tools/gen_unicode_tables.py); no C
// library locale is consulted.
#pragma once

#include "engine/columns/unicode_tables.h"

#include <cstdint>

namespace midline {

// Columns a character (not a control) fills.
enum class width_class : std::uint8_t {
  zero = 0,      // marks, format characters, Hangul jamo that join, variation selectors
  one = 1,       // everything else
  two = 2,       // East Asian Wide and Fullwidth
  ambiguous = 3, // East Asian Ambiguous: one, or two where the terminal is set so
};

// Grapheme_Cluster_Break property values.
enum class cluster_break : std::uint8_t {
  other,
  cr,
  lf,
  control,
  extend,
  zwj,
  regional_indicator,
  prepend,
  spacing_mark,
  l,
  v,
  t,
  lv,
  lvt,
};

// Indic_Conjunct_Break property values.
enum class conjunct_break : std::uint8_t { none, linker, consonant, extend };

struct cluster_properties {
  cluster_break kind = cluster_break::other;
  conjunct_break conjunct = conjunct_break::none;
  bool pictographic = false; // Extended_Pictographic
  bool emoji = false;        // Emoji: the characters that may be shown as emoji, digits included
};

// Unicode version the tables were generated from. Tables of another version
// need the rules of width and clusters looked over, and this text changed
// with them.
inline constexpr char unicode_version[] = "17.0.0";

// The width class of code point `c` (at most 0x10FFFF).
constexpr width_class width_of(char32_t c) {
  namespace tables = unicode_tables;
  return static_cast<width_class>(
      tables::width_stage2[tables::width_stage1[c >> tables::block_shift]]
                          [c & (tables::block_size - 1)]);
}

// The cluster properties of code point `c` (at most 0x10FFFF).
cluster_properties cluster_properties_of(char32_t c);

// Grapheme cluster segmentation, one code point at a time.
struct cluster_state {
  bool started = false;          // a code point was seen
  cluster_properties previous;   // that code point's properties
  bool pictographic_run = false; // GB11: Extended_Pictographic Extend* (ZWJ)? so far
  unsigned regional_run = 0;     // GB12/13: regional indicators in a row before this point
  bool conjunct_run = false;     // GB9c: Consonant [Extend Linker]* so far
  bool conjunct_linked = false;  // GB9c: ... and a Linker among them
};

// Whether a cluster boundary lies before code point `c`, given everything
// fed to `state` since it was last reset; feeds `c` to it.
bool cluster_break_before(cluster_state& state, char32_t c);

} // namespace midline
