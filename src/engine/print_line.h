// The print-line record that both readers fill and the centred writer reads,
// and the builder that lays a print line into it by the column model.
#pragma once

#include "engine/byte_scan.h"
#include "engine/column_model.h"
#include "engine/settings.h"
#include "engine/text_units.h"

#include <algorithm>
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
  bool has_escapes = false;            // it holds a kept escape, which fills no column
  bool print_line_eof_pending = false; // the print-line reader reports the end on its next call
  bool raw_line_eof_pending = false;   // the raw-line reader reports the end on its next call
};

// A print line being laid into a record, segment by segment. It stores and
// measures every accepted character by the column model and keeps within the
// byte budget; it reads nothing and reports nothing. The record's length is
// brought up to date as each segment closes.
struct line_builder {
  line_builder(print_line& target, const option_settings& settings)
      : line(target), text(reinterpret_cast<unsigned char*>(target.line_buffer)),
        ambiguous_wide(settings.ambiguous_wide), clusters(settings.clusters) {
    line.line_length = 0;
    line.lead = INT16_MAX;
    line.extent = 0;
    line.overprinted = false;
    line.crlf_end = false;
    line.has_escapes = false;
    text[0] = '\0';
  }

  print_line& line;
  unsigned char* const text;     // the record's line buffer
  const bool ambiguous_wide;     // East Asian Ambiguous characters fill two columns
  const bool clusters;           // grapheme clusters are measured, not code points
  std::size_t stored = 0;        // write position: bytes stored so far
  std::size_t segment_start = 0; // where the current segment's text begins
  segment_columns columns;
  bool leading = true; // only blanks, tabs and kept escapes so far in the segment
  // A kept escape follows the last character that trimming keeps, which
  // ends before `tail_start`.
  bool escape_in_tail = false;
  std::size_t tail_start = 0;
  cluster_state cluster;         // where grapheme clusters break, with `clusters`
  cluster_columns cluster_width; // the cluster being read
};

inline unsigned char* stored_end(line_builder& b) {
  return b.text + b.stored;
}

inline std::size_t room(const line_builder& b) {
  return line_limit - b.stored;
}

// Ends the grapheme cluster being read: a control character stands between.
inline void break_cluster(line_builder& b) {
  b.cluster = {};
  b.cluster_width = {};
}

// Starts a segment at the write position, from column 0.
inline void begin_segment(line_builder& b) {
  b.segment_start = b.stored;
  b.columns = {};
  b.leading = true;
  b.escape_in_tail = false;
  if (b.clusters)
    break_cluster(b);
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

// Measures character `c`, `columns` wide, as one more code point of the
// grapheme cluster being read, or of a new one where a boundary lies before it.
inline void measure_in_cluster(line_builder& b, char32_t c, std::int16_t columns) {
  if (cluster_break_before(b.cluster, c))
    b.cluster_width = {};
  const std::int16_t before = b.cluster_width.columns;
  join_cluster(b.cluster_width, c, columns, cluster_properties_of(c));
  advance_character(b.columns, before, b.cluster_width.columns);
}

// After a run of blanks and printable characters taken at once, the cluster
// being read is the last of them: none of them joins the one before.
inline void restart_cluster_at(line_builder& b, unsigned char last) {
  if (!b.clusters)
    return;
  break_cluster(b);
  (void)cluster_break_before(b.cluster, last);
  b.cluster_width.columns = plain_columns;
}

// Stores a blank, printable character, tab or BS that fits.
inline void take(line_builder& b, unsigned char c) {
  if (c == tab) {
    const std::size_t n = stored_bytes(c, b.columns.column);
    std::memset(stored_end(b), blank, n);
    b.stored += n;
  } else {
    if (c != blank) {
      end_leading_run(b);
      if (c != backspace)
        b.escape_in_tail = false;
    }
    b.text[b.stored++] = c;
  }
  if (b.clusters && is_plain(c)) {
    measure_in_cluster(b, c, plain_columns);
    return;
  }
  advance(b.columns, c);
  if (b.clusters)
    break_cluster(b);
}

// Stores `first` and the `n` bytes at `rest` after it.
inline void store_unit(line_builder& b, unsigned char first, const unsigned char* rest,
                       std::size_t n) {
  b.text[b.stored++] = first;
  std::memcpy(stored_end(b), rest, n);
  b.stored += n;
}

// Stores a well-formed UTF-8 character that fits, `first` and the `n` bytes
// at `rest`, code point `c`: even one that fills no column ends the leading run.
inline void take_character(line_builder& b, unsigned char first, const unsigned char* rest,
                           std::size_t n, char32_t c) {
  end_leading_run(b);
  b.escape_in_tail = false;
  store_unit(b, first, rest, n);
  const std::int16_t columns = character_columns(width_of(c), b.ambiguous_wide);
  if (b.clusters)
    measure_in_cluster(b, c, columns);
  else
    advance_character(b.columns, 0, columns);
}

// Stores a kept escape that fits, its ESC and the `n` bytes at `rest`. It
// fills no column, leaves the leading run and the grapheme cluster going, and
// survives the trimming of the blanks around it.
inline void take_escape(line_builder& b, const unsigned char* rest, std::size_t n) {
  if (!b.escape_in_tail) {
    b.escape_in_tail = true;
    b.tail_start = b.stored;
    while (b.tail_start > b.segment_start && is_trimmed(b.text[b.tail_start - 1]))
      --b.tail_start;
  }
  store_unit(b, escape, rest, n);
  b.line.has_escapes = true;
}

// Stores n blanks that fit.
inline void take_blanks(line_builder& b, std::size_t n) {
  std::memset(stored_end(b), blank, n);
  b.stored += n;
  advance_plain(b.columns, n);
  if (n > 0)
    restart_cluster_at(b, blank);
}

// Stores the run of blanks and printable characters at the start of [text,
// text + n), as far as there is room, after the leading run has ended.
// Returns its length.
inline std::size_t take_plain_run(line_builder& b, const unsigned char* text, std::size_t n) {
  const std::size_t taken = copy_plain_prefix(stored_end(b), text, std::min(n, room(b)));
  if (b.escape_in_tail &&
      std::any_of(stored_end(b), stored_end(b) + taken, [](unsigned char c) { return c != blank; }))
    b.escape_in_tail = false;
  b.stored += taken;
  advance_plain(b.columns, taken);
  if (taken > 0)
    restart_cluster_at(b, text[taken - 1]);
  return taken;
}

// Closes the segment: trims its trailing blanks and BS (never into an earlier
// segment), stores its terminator (0 for none) and a NUL, and takes its
// measured column into the extent.
inline void close_segment(line_builder& b, unsigned char terminator) {
  end_leading_run(b);
  std::int16_t column = closing_column(b.columns);
  if (b.escape_in_tail) {
    // The blanks and BS after the last kept character go, the escapes
    // among them stay in their order.
    std::size_t to = b.tail_start;
    for (std::size_t at = b.tail_start; at < b.stored;) {
      const unsigned char c = b.text[at];
      if (c == escape) {
        const std::size_t n = stored_escape_length(b.text + at);
        std::memmove(b.text + to, b.text + at, n);
        to += n;
        at += n;
      } else {
        column = static_cast<std::int16_t>(column - trimmed_columns(c));
        ++at;
      }
    }
    b.stored = to;
  }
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
