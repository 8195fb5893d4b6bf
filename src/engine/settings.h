// The option values that steer the engine. The caller owns the record and
// hands it to every input; the engine only reads it.
#pragma once

#include <cstdint>

namespace midline {

// `line_count` when no limit was given: every print line from `first_line` on is centred.
inline constexpr std::uint32_t unlimited_line_count = 0xFFFF'FFFF;

struct option_settings {
  std::int16_t indent = 0;       // extra left margin of centred lines
  bool indent_from_text = false; // take `indent` from the lead of the next print line measured
  std::int16_t width = 65;       // line length within which lines are centred
  std::uint16_t first_line = 1;  // first line of each input to centre, counted from 1
  std::uint32_t line_count = unlimited_line_count; // at most this many print lines per input
  // Centre within the terminal's width: read by the caller, which then hands
  // the engine that width in `width`.
  bool fit_terminal = false;
  bool utf8 = false;           // text is UTF-8, measured in display columns; else bytes
  bool ambiguous_wide = false; // East Asian Ambiguous characters fill two columns
  bool keep_escapes = false;   // colour escapes and hyperlinks are kept at no width
  bool clusters = false;       // grapheme clusters, not code points, are measured
  // How print lines are grouped to be centred together, keeping their inner
  // alignment: each alone, in blocks ended by lines with nothing to centre,
  // or the whole centred range of an input as one block.
  enum class blocks : std::uint8_t { none, between_blank_lines, whole_range };
  blocks block_mode = blocks::none;
  // Where the text stands within `width`: centred, or ending at its right edge.
  enum class alignment : std::uint8_t { centre, right };
  alignment align = alignment::centre;
};

// How the bytes of a line are read and measured: the same for a whole input.
struct text_mode {
  bool utf8 = false;           // well-formed characters that are no controls are text
  bool ambiguous_wide = false; // East Asian Ambiguous characters fill two columns
  bool keep_escapes = false;   // colour escapes and hyperlinks are kept at no width
  bool clusters = false;       // grapheme clusters, not code points, are measured
};

constexpr text_mode text_mode_of(const option_settings& s) {
  return {s.utf8, s.ambiguous_wide, s.keep_escapes, s.clusters};
}

} // namespace midline
