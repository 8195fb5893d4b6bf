// The walk over one segment of a line: the column model applied unit by
// unit, the one place where a line's bytes are read for what they mean. The
// measure walks to learn a segment's columns and trim; the emit walks again
// to write it. Each hands the walk what it does with every unit.
#pragma once

#include "engine/columns/byte_classify.h"
#include "engine/columns/column_model.h"
#include "engine/columns/text_units.h"
#include "engine/settings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace midline {

// What a unit of a segment is to whoever writes it.
enum class unit_kind : std::uint8_t {
  leading_blanks, // blanks, or a tab's blanks, of the leading run: `blanks` columns
  tab_blanks,     // a tab's `blanks` blanks after the leading run
  text,           // blanks and printable characters, or a UTF-8 character, as they stand
  backspace,      // as it stands
  escape,         // a kept escape: as it stands, at no width, never trimmed
  rejected,       // a byte dropped with a warning
  dropped_escape, // an escape sequence dropped whole, with one warning
};

// A segment's columns, trim and kind, as far as it has been walked.
struct segment_walk {
  segment_columns columns;
  cluster_state cluster;                     // where grapheme clusters break, with `clusters`
  cluster_columns cluster_width;             // the cluster being read
  bool leading = true;                       // only blanks, tabs and kept escapes so far
  std::int32_t leading_count = 0;            // columns of the leading run, once it ended
  const unsigned char* text_start = nullptr; // where the leading run ended
  // Past the last tab or byte left out, and past a kept escape in the
  // leading run or after trimmed blanks: from here on the segment is
  // written as its bytes stand.
  const unsigned char* stands_from = nullptr;
  std::int32_t trailing_blanks = 0; // blank columns after the last kept character
  // Past the last kept character and the kept escapes right after it; the
  // start when none.
  const unsigned char* kept_end = nullptr;
  // Past a kept escape after the leading run that trimmed blanks part from
  // the kept text before it; null once a kept character follows.
  const unsigned char* escape_past_kept = nullptr;
  bool visible = false; // holds a printable character, a UTF-8 character or a kept escape
  // No kept escape in the leading run or after trimmed blanks, and after the
  // leading run no tab and no byte left out: past its leading run, the
  // segment is written as its bytes stand.
  bool as_it_stands = true;
};

namespace walk_detail {

// Ends the leading run at `p`.
inline void end_leading_run(segment_walk& w, const unsigned char* p) {
  if (!w.leading)
    return;
  w.leading = false;
  w.leading_count = w.columns.column;
  w.text_start = p;
}

inline void break_cluster(segment_walk& w) {
  w.cluster = {};
  w.cluster_width = {};
}

// Measures code point `c`, `columns` wide, as one more of the grapheme
// cluster being read, or as the first of a new one where a boundary lies
// before it.
inline void measure_in_cluster(segment_walk& w, char32_t c, std::int32_t columns) {
  if (cluster_break_before(w.cluster, c))
    w.cluster_width = {};
  const std::int32_t before = w.cluster_width.columns;
  join_cluster(w.cluster_width, c, columns, cluster_properties_of(c));
  advance_character(w.columns, before, w.cluster_width.columns);
}

// After a run of blanks and printable characters, the cluster being read is
// the last of them: none of them joins the one before, being ASCII.
inline void restart_cluster_at(segment_walk& w, unsigned char last) {
  break_cluster(w);
  (void)cluster_break_before(w.cluster, last);
  w.cluster_width.columns = plain_columns;
}

// Takes a kept character that ends at `end` into the trim.
inline void keep_until(segment_walk& w, const unsigned char* end) {
  w.kept_end = end;
  w.escape_past_kept = nullptr;
  w.trailing_blanks = 0;
  w.visible = true;
}

// The run of blanks and printable characters of n bytes at `p`, after the
// leading run or ending it. Its first byte may join the cluster before it;
// the rest are ASCII after ASCII, a boundary before each.
inline void walk_plain_run(segment_walk& w, const unsigned char* p, std::size_t n,
                           const text_mode& mode) {
  if (p[0] != blank)
    end_leading_run(w, p);
  if (mode.clusters) {
    measure_in_cluster(w, p[0], plain_columns);
    advance_plain(w.columns, n - 1);
    if (n > 1)
      restart_cluster_at(w, p[n - 1]);
  } else {
    advance_plain(w.columns, n);
  }
  std::size_t kept = n;
  while (kept > 0 && p[kept - 1] == blank)
    --kept;
  if (kept > 0)
    keep_until(w, p + kept);
  w.trailing_blanks += static_cast<std::int32_t>((n - kept) * plain_columns);
}

// The length of a UTF-8 character that is no control at `p`, before `end`; 0
// for none.
inline std::size_t character_at(const unsigned char* p, const unsigned char* end, char32_t& code) {
  const int n = decode_utf8(p[0], p + 1, static_cast<std::size_t>(end - p - 1), code);
  return n > 0 && !is_control_code(code) ? static_cast<std::size_t>(n) : 0;
}

inline void walk_character(segment_walk& w, const unsigned char* p, std::size_t n, char32_t code,
                           const text_mode& mode) {
  end_leading_run(w, p);
  const std::int32_t columns = character_columns(width_of(code), mode.ambiguous_wide);
  if (mode.clusters)
    measure_in_cluster(w, code, columns);
  else
    advance_character(w.columns, 0, columns);
  keep_until(w, p + n);
}

// Leaves the n bytes at `p` out of what is written: past the leading run,
// the segment no longer stands as written.
inline void leave_out(segment_walk& w, const unsigned char* p, std::size_t n) {
  w.as_it_stands = w.as_it_stands && w.leading;
  w.stands_from = p + n;
}

// A kept escape of n bytes at `p`: in place, at no width; it neither ends
// the leading run nor breaks the cluster. In the text it stands as written,
// unless trimmed blanks come between it and the kept text before it: the
// walk ends that question.
inline void walk_kept_escape(segment_walk& w, const unsigned char* p, std::size_t n) {
  w.visible = true;
  if (w.leading) {
    w.as_it_stands = false;
    w.stands_from = p + n;
  } else if (p == w.kept_end) {
    w.kept_end = p + n;
  } else {
    w.escape_past_kept = p + n;
  }
}

// Ends the walk of a segment at `p`: a kept escape that trimmed blanks part
// from the kept text is written by a walk.
inline void end_walk(segment_walk& w, const unsigned char* p) {
  end_leading_run(w, p);
  if (w.escape_past_kept != nullptr) {
    w.as_it_stands = false;
    w.stands_from = std::max(w.stands_from, w.escape_past_kept);
  }
}

} // namespace walk_detail

// Walks the segment that begins at `p` up to its CR or to `end`, the end of
// the line's text, and returns where it stopped. Bytes before `plain_end` are
// known to be blanks and printable characters. Calls
// visit(kind, at, bytes, blanks) for every unit in order; `blanks` counts the
// columns of leading or tab blanks. Once it returns, the walk holds the
// segment's leading count and what trimming keeps.
template <class Visit>
const unsigned char* walk_segment(const unsigned char* p, const unsigned char* const end,
                                  const unsigned char* const plain_end, const text_mode& mode,
                                  vector_width vectors, segment_walk& w, Visit&& visit) {
  using namespace walk_detail;
  w.kept_end = p;
  w.stands_from = p;
  while (p != end) {
    const unsigned char c = *p;
    if (c == carriage_return)
      break;
    if (c == blank && w.leading) {
      const std::size_t n = blank_prefix(p, static_cast<std::size_t>(end - p), vectors);
      advance_plain(w.columns, n);
      if (mode.clusters)
        restart_cluster_at(w, blank);
      w.trailing_blanks += static_cast<std::int32_t>(n * plain_columns);
      visit(unit_kind::leading_blanks, p, n, static_cast<std::int32_t>(n * plain_columns));
      p += n;
    } else if (is_plain(c)) {
      const std::size_t n = p < plain_end
                                ? static_cast<std::size_t>(plain_end - p)
                                : plain_prefix(p, static_cast<std::size_t>(end - p), vectors);
      walk_plain_run(w, p, n, mode);
      visit(unit_kind::text, p, n, 0);
      p += n;
    } else if (c == tab) {
      const std::int32_t blanks = tab_advance(w.columns.column);
      advance(w.columns, c);
      if (mode.clusters)
        break_cluster(w);
      w.trailing_blanks += blanks;
      w.as_it_stands = w.as_it_stands && w.leading;
      visit(w.leading ? unit_kind::leading_blanks : unit_kind::tab_blanks, p, 1, blanks);
      w.stands_from = ++p;
    } else if (c == backspace) {
      end_leading_run(w, p);
      advance(w.columns, c);
      if (mode.clusters)
        break_cluster(w);
      visit(unit_kind::backspace, p, 1, 0);
      ++p;
    } else {
      // An escape sequence or a UTF-8 character where the mode reads them;
      // any other byte is dropped. A byte that might have begun one, and
      // did not, breaks the cluster. A sequence dropped whole leaves no
      // trace in the text: the cluster goes on across it, as across a kept
      // escape.
      std::size_t n = 0;
      char32_t code = 0;
      const bool may_begin = (c == escape && mode.keep_escapes) || (c >= 0x80 && mode.utf8);
      if (c == escape && mode.keep_escapes) {
        const escape_sequence e =
            scan_escape(p + 1, static_cast<std::size_t>(end - p - 1), mode.utf8);
        n = e.length;
        if (e.kind == escape_kind::kept) {
          walk_kept_escape(w, p, n);
          visit(unit_kind::escape, p, n, 0);
        } else if (e.kind == escape_kind::dropped) {
          leave_out(w, p, n);
          visit(unit_kind::dropped_escape, p, n, 0);
        }
      } else if (c >= 0x80 && mode.utf8) {
        n = character_at(p, end, code);
        if (n > 0) {
          walk_character(w, p, n, code, mode);
          visit(unit_kind::text, p, n, 0);
        }
      }
      if (n == 0) {
        if (may_begin && mode.clusters)
          break_cluster(w);
        leave_out(w, p, 1);
        visit(unit_kind::rejected, p, 1, 0);
        n = 1;
      }
      p += n;
    }
  }
  end_walk(w, p);
  return p;
}

} // namespace midline
