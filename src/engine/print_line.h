// The print-line record that both readers fill and the centred writer reads,
// and the builder that lays a print line into it by the column model.
#pragma once

#include "engine/byte_scan.h"
#include "engine/column_model.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace midline {

inline constexpr std::size_t line_buffer_size = 1024;
// Bytes a read may store before the closing NUL: a byte budget, not a column bound.
inline constexpr std::size_t line_limit = line_buffer_size - 1;

// One print line (or one raw piece) and its measures, with the end-of-input
// flags of the two readers that fill it. Each input begins with a fresh one.
struct print_line {
  char line_buffer[line_buffer_size] = {};
  std::size_t line_length = 0;         // bytes stored before the closing NUL
  std::int16_t lead = 0;               // fewest blank columns that begin a segment
  std::int16_t extent = 0;             // largest column at which a segment ends
  bool overprinted = false;            // the print line holds a CR: more than one segment
  bool crlf_end = false;               // its LF came as CR LF, and is written back so
  bool print_line_eof_pending = false; // the print-line reader reports the end on its next call
  bool raw_line_eof_pending = false;   // the raw-line reader reports the end on its next call
};

// A print line being laid into a record, segment by segment. It stores and
// measures every accepted character by the column model and keeps within the
// byte budget; it reads nothing and reports nothing. The record's length is
// brought up to date as each segment closes.
struct line_builder {
  explicit line_builder(print_line& target)
      : line(target), text(reinterpret_cast<unsigned char*>(target.line_buffer)) {
    line.line_length = 0;
    line.lead = INT16_MAX;
    line.extent = 0;
    line.overprinted = false;
    line.crlf_end = false;
    text[0] = '\0';
  }

  print_line& line;
  unsigned char* const text;     // the record's line buffer
  std::size_t stored = 0;        // write position: bytes stored so far
  std::size_t segment_start = 0; // where the current segment's text begins
  segment_columns columns;
  bool leading = true; // only blanks and tabs so far in the segment
};

inline unsigned char* stored_end(line_builder& b) {
  return b.text + b.stored;
}

inline std::size_t room(const line_builder& b) {
  return line_limit - b.stored;
}

// Starts a segment at the write position, from column 0.
inline void begin_segment(line_builder& b) {
  b.segment_start = b.stored;
  b.columns = {};
  b.leading = true;
}

// Whether accepted character `c` may be stored whole within the byte budget.
inline bool fits(const line_builder& b, unsigned char c) {
  return stored_bytes(c, b.columns.column) <= room(b);
}

// The leading run ends at the first character that is neither blank nor tab,
// or at the segment's close: its columns are the segment's leading count.
inline void end_leading_run(line_builder& b) {
  if (!b.leading)
    return;
  b.leading = false;
  b.line.lead = std::min(b.line.lead, b.columns.column);
}

// Stores a blank, printable character, tab or BS that fits.
inline void take(line_builder& b, unsigned char c) {
  if (c == tab) {
    const std::size_t n = stored_bytes(c, b.columns.column);
    std::memset(stored_end(b), blank, n);
    b.stored += n;
  } else {
    if (c != blank)
      end_leading_run(b);
    b.text[b.stored++] = c;
  }
  advance(b.columns, c);
}

// Stores n blanks that fit.
inline void take_blanks(line_builder& b, std::size_t n) {
  std::memset(stored_end(b), blank, n);
  b.stored += n;
  advance_plain(b.columns, n);
}

// Stores the run of blanks and printable characters at the start of [text,
// text + n), as far as there is room, after the leading run has ended.
// Returns its length.
inline std::size_t take_plain_run(line_builder& b, const unsigned char* text, std::size_t n) {
  const std::size_t taken = copy_plain_prefix(stored_end(b), text, std::min(n, room(b)));
  b.stored += taken;
  advance_plain(b.columns, taken);
  return taken;
}

// Closes the segment: trims its trailing blanks and BS (never into an earlier
// segment), stores its terminator (0 for none) and a NUL, and takes its
// measured column into the extent.
inline void close_segment(line_builder& b, unsigned char terminator) {
  end_leading_run(b);
  std::int16_t column = closing_column(b.columns);
  while (b.stored > b.segment_start && is_trimmed(b.text[b.stored - 1])) {
    column = static_cast<std::int16_t>(column - trimmed_columns(b.text[b.stored - 1]));
    --b.stored;
  }
  if (terminator != 0) {
    b.text[b.stored++] = terminator;
    b.line.overprinted = b.line.overprinted || terminator == carriage_return;
  }
  b.text[b.stored] = '\0';
  b.line.line_length = b.stored;
  b.line.extent = std::max(b.line.extent, column);
}

} // namespace midline
