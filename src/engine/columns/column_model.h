// How each byte of a print line moves the column, and where lines and
// segments end: the one place that says so. The measure applies these rules
// unit by unit; the vector classification takes its classes from here.
// Columns are counted in 32 bits: a line of the longest length allowed,
// every byte a tab from a negative column, stays well within them.
#pragma once

#include "engine/columns/text_units.h"
#include "engine/columns/unicode_properties.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace midline {

inline constexpr unsigned char blank = ' ';
inline constexpr unsigned char first_printable = '!';
inline constexpr unsigned char last_printable = '~';
inline constexpr unsigned char tab = '\t';
inline constexpr unsigned char backspace = '\b';
inline constexpr unsigned char carriage_return = '\r';
inline constexpr unsigned char line_feed = '\n';
inline constexpr unsigned char form_feed = '\f';
inline constexpr unsigned char ctrl_z = 26; // ends the input in text mode

enum class byte_class : std::uint8_t {
  blank,           // one column; leading, it counts towards the lead, trailing, it is trimmed
  printable,       // one column
  tab,             // to the next tab stop, written as that many blanks
  backspace,       // stored; one column back
  carriage_return, // ends a segment: the next one overprints it from column 0
  line_end,        // LF or FF: ends the print line
  ctrl_z,          // ends the input in text mode; never reaches a print line
  rejected,        // dropped from print lines with a warning
};

namespace detail {
constexpr byte_class class_of(unsigned c) {
  if (c == blank)
    return byte_class::blank;
  if (c >= first_printable && c <= last_printable)
    return byte_class::printable;
  switch (c) {
  case tab:
    return byte_class::tab;
  case backspace:
    return byte_class::backspace;
  case carriage_return:
    return byte_class::carriage_return;
  case line_feed:
  case form_feed:
    return byte_class::line_end;
  case ctrl_z:
    return byte_class::ctrl_z;
  default:
    return byte_class::rejected;
  }
}

constexpr std::array<byte_class, 256> class_table() {
  std::array<byte_class, 256> table{};
  for (unsigned c = 0; c < 256; ++c)
    table[c] = class_of(c);
  return table;
}
} // namespace detail

inline constexpr std::array<byte_class, 256> byte_classes = detail::class_table();

constexpr byte_class classify(unsigned char c) {
  return byte_classes[c];
}

// A blank or a printable character: one column, stored as it is.
constexpr bool is_plain(unsigned char c) {
  return c >= blank && c <= last_printable;
}

// Kept in a print line; every other byte is dropped with a warning.
constexpr bool is_accepted(unsigned char c) {
  const byte_class k = classify(c);
  return k != byte_class::rejected && k != byte_class::ctrl_z;
}

constexpr bool ends_print_line(unsigned char c) {
  return classify(c) == byte_class::line_end;
}

constexpr bool ends_segment(unsigned char c) {
  return ends_print_line(c) || c == carriage_return;
}

// Whether a byte shows when printed: what makes a print line worth
// delivering at the end of the input.
constexpr bool is_visible(unsigned char c) {
  return classify(c) == byte_class::printable;
}

// Tab stops lie at the multiples of this.
inline constexpr int tab_width = 8;

// Columns a tab moves on from column k: to the next tab stop, never staying in
// place. The remainder takes the sign of k, so from a negative column a tab
// overshoots: from -1 to 8, from -8 to 0, from -9 to 0.
template <class Column> constexpr Column tab_advance(Column k) {
  return static_cast<Column>(tab_width - k % tab_width);
}

// Columns a blank or printable character fills.
inline constexpr int plain_columns = 1;

// The columns of a segment being read.
struct segment_columns {
  std::int32_t column = 0;     // where the next character goes
  std::int32_t high_water = 0; // largest column a BS moved back from; 0 when none did
  // Columns a BS steps back: those of the last character (or cluster) that
  // filled any, one after a blank, tab or BS and at the segment's start.
  std::int32_t back_step = plain_columns;
};

// Moves the segment over a stored blank, printable character, tab or BS.
constexpr void advance(segment_columns& s, unsigned char c) {
  switch (classify(c)) {
  case byte_class::backspace:
    s.high_water = std::max(s.high_water, s.column);
    s.column = s.column - s.back_step;
    break;
  case byte_class::tab:
    s.column = s.column + tab_advance(s.column);
    break;
  default:
    s.column = s.column + plain_columns;
    break;
  }
  s.back_step = plain_columns;
}

// Moves the segment over n stored blanks or printable characters.
constexpr void advance_plain(segment_columns& s, std::size_t n) {
  s.column += static_cast<std::int32_t>(n) * plain_columns;
  s.back_step = plain_columns;
}

// Columns a character of UTF-8 text fills, by its width class.
constexpr std::int32_t character_columns(width_class k, bool ambiguous_wide) {
  switch (k) {
  case width_class::zero:
    return 0;
  case width_class::two:
    return 2;
  case width_class::ambiguous:
    return ambiguous_wide ? 2 : 1;
  default:
    return 1;
  }
}

// Moves the segment on by a character, or a grapheme cluster growing, from
// `before` columns wide to `after`. Zero-width ones leave the BS step as it is.
constexpr void advance_character(segment_columns& s, std::int32_t before, std::int32_t after) {
  s.column = s.column + after - before;
  if (after > 0)
    s.back_step = after;
}

// A grapheme cluster being measured: as wide as its first character that
// fills any column, but two for an emoji with presentation selector after
// it (a keycap too: its digit, # or * is an Emoji character), and two for a
// pair of regional indicators (a flag).
struct cluster_columns {
  std::int32_t columns = 0;
  bool emoji = false;    // holds a character whose Emoji property is Yes
  bool regional = false; // holds a regional indicator
};

// The cluster's columns once `c`, `columns` wide, has joined it.
constexpr void join_cluster(cluster_columns& k, char32_t c, std::int32_t columns,
                            const cluster_properties& p) {
  constexpr char32_t emoji_presentation = 0xFE0F;
  if (k.columns == 0)
    k.columns = columns;
  if ((c == emoji_presentation && k.emoji) ||
      (p.kind == cluster_break::regional_indicator && k.regional))
    k.columns = 2;
  k.emoji = k.emoji || p.emoji;
  k.regional = k.regional || p.kind == cluster_break::regional_indicator;
}

// The column a segment ends at before its trim: a BS never pulls the end
// left of where the text went.
constexpr std::int32_t closing_column(const segment_columns& s) {
  return std::max(s.column, s.high_water);
}

// The column a segment measures once it is trimmed: the blanks (and the
// blanks of tabs) after its last kept character give their columns back; the
// BS among them give nothing back.
constexpr std::int32_t trimmed_column(const segment_columns& s, std::int32_t trailing_blanks) {
  return closing_column(s) - trailing_blanks * plain_columns;
}

} // namespace midline
