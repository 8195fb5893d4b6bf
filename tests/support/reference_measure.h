// A plain measure of one line, a byte or a character at a time, by the column
// model's own rules and in the order in which the print-line reader of old
// applied them: what the engine's measure must give, however it is built.
// It keeps every unit of a segment, so that its trim and its text unmoved are
// read off the units rather than worked out.
#pragma once

#include "engine/columns/column_model.h"
#include "engine/columns/text_units.h"
#include "engine/columns/unicode_properties.h"
#include "engine/settings.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace midline::test_support {

// One unit of a segment as it is written: a blank (a tab gives several), a
// BS, a kept escape, or text (a printable character or a UTF-8 one).
struct reference_unit {
  enum class kind : std::uint8_t { blank, backspace, escape, text };
  kind what;
  std::string bytes;
};

// What the reference makes of a line.
struct reference_line {
  std::int32_t lead = 0;
  std::int32_t extent = 0;
  // Each segment's units once trimmed: rejected bytes are left out, trailing
  // blanks and BS go, and the kept escapes among them stay in order.
  std::vector<std::vector<reference_unit>> segments;
  std::string line_end;     // LF, CR LF, FF or nothing, as it came
  std::string unmoved;      // the segments joined by CR, then the line end
  bool visible = false;     // holds a printable character, a UTF-8 character or a kept escape
  std::size_t rejected = 0; // bytes dropped, each with a warning
  std::size_t escapes_dropped = 0; // escape sequences dropped whole, each with a warning
};

// What -e1 makes of an ESC, read by the rules as they are told: the form by
// the byte after the ESC, then where it ends, then its length, then whether
// it is kept. Written apart from the engine's scan, so that the two can be
// held to each other.
struct reference_escape {
  enum class kind : std::uint8_t { incomplete, kept, dropped };
  kind what = kind::incomplete;
  std::size_t length = 0; // with the ESC
};

namespace reference_detail {

// The longest sequence, its ESC included.
inline constexpr std::size_t longest_escape = 1023;

inline bool is_between(char c, unsigned low, unsigned high) {
  const auto u = static_cast<unsigned char>(c);
  return u >= low && u <= high;
}

// Bytes from `from` on that lie in [low, high].
inline std::size_t count_between(std::string_view s, std::size_t from, unsigned low,
                                 unsigned high) {
  std::size_t n = 0;
  while (from + n < s.size() && is_between(s[from + n], low, high))
    ++n;
  return n;
}

// Where the string that `body` opens ends: its length and that of its
// terminator, BEL (when `bell_ends`) or ESC '\'. The terminator is the first
// C0 control or DEL; any other one there leaves the string unended (npos).
inline std::pair<std::size_t, std::size_t> string_end(std::string_view body, bool bell_ends) {
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (!is_between(body[i], 0x00, 0x1F) && body[i] != '\x7F')
      continue;
    if (body[i] == '\a' && bell_ends)
      return {i, 1};
    if (body.substr(i, 2) == "\x1B\\")
      return {i, 2};
    break;
  }
  return {std::string_view::npos, 0};
}

// Printable ASCII and, when `utf8`, whole characters that are no controls.
inline bool safe_link_text(std::string_view text, bool utf8) {
  for (std::size_t i = 0; i < text.size();) {
    if (is_between(text[i], 0x20, 0x7E)) {
      ++i;
      continue;
    }
    if (!utf8)
      return false;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
    char32_t code = 0;
    const int n = decode_utf8(*p, p + 1, text.size() - i - 1, code);
    if (n <= 0 || is_control_code(code))
      return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace reference_detail

// The escape that the ESC before `after` begins, `after` being the rest of
// its line's text.
inline reference_escape escape_after(std::string_view after, bool utf8) {
  using namespace reference_detail;
  using kind = reference_escape::kind;
  if (after.empty())
    return {};
  const char form = after[0];
  std::size_t length = 0; // 0: not complete
  bool kept = false;
  if (form == '[') {
    const std::size_t parameters = count_between(after, 1, 0x30, 0x3F);
    const std::size_t intermediates = count_between(after, 1 + parameters, 0x20, 0x2F);
    const std::size_t final_at = 1 + parameters + intermediates;
    if (final_at < after.size() && is_between(after[final_at], 0x40, 0x7E)) {
      length = final_at + 2;
      const std::string_view p = after.substr(1, parameters);
      const char last = after[final_at];
      kept = intermediates == 0 &&
             ((last == 'm' && p.find_first_not_of("0123456789;:") == std::string_view::npos) ||
              (last == 'K' && (p.empty() || p == "0")));
    }
  } else if (std::string_view("]PX^_").find(form) != std::string_view::npos) {
    const auto [body, terminator] = string_end(after.substr(1), form == ']');
    if (body != std::string_view::npos) {
      length = 2 + body + terminator;
      const std::string_view text = after.substr(1, body);
      kept = form == ']' && text.substr(0, 2) == "8;" && safe_link_text(text.substr(2), utf8);
    }
  } else if (is_between(form, 0x20, 0x2F)) {
    const std::size_t intermediates = count_between(after, 0, 0x20, 0x2F);
    if (intermediates < after.size() && is_between(after[intermediates], 0x30, 0x7E))
      length = intermediates + 2;
  } else if (is_between(form, 0x30, 0x7E)) {
    length = 2;
  }
  if (length == 0 || length > longest_escape)
    return {};
  return {kept ? kind::kept : kind::dropped, length};
}

namespace reference_detail {

using unit = reference_unit;
using unit_kind = reference_unit::kind;

// One segment being read.
struct segment {
  segment_columns columns;
  cluster_state cluster;
  cluster_columns cluster_width;
  bool leading = true; // only blanks, tabs, kept escapes and dropped bytes so far
  std::int32_t leading_count = 0;
  bool in_plain_run = false; // the byte before was a blank or printable one past the leading run
  std::vector<unit> units;
};

inline void end_leading_run(segment& s) {
  if (s.leading)
    s.leading_count = s.columns.column;
  s.leading = false;
}

inline void break_cluster(segment& s) {
  s.cluster = {};
  s.cluster_width = {};
}

// Measures code point `c`, `columns` wide, as part of the cluster being read,
// or as the first of a new one.
inline void measure_in_cluster(segment& s, char32_t c, std::int32_t columns) {
  if (cluster_break_before(s.cluster, c))
    s.cluster_width = {};
  const std::int32_t before = s.cluster_width.columns;
  join_cluster(s.cluster_width, c, columns, cluster_properties_of(c));
  advance_character(s.columns, before, s.cluster_width.columns);
}

// Starts the cluster afresh at ASCII byte `c`, which joins no ASCII before it.
inline void restart_cluster_at(segment& s, unsigned char c) {
  break_cluster(s);
  (void)cluster_break_before(s.cluster, c);
  s.cluster_width.columns = plain_columns;
}

// A blank or printable byte past the leading run. The reader took them in
// runs: the first of a run may join the cluster before it, the rest are ASCII
// after ASCII, each starting a cluster afresh.
inline void take_plain(segment& s, unsigned char c, bool first_of_run, const text_mode& mode) {
  if (c != blank)
    end_leading_run(s);
  if (mode.clusters && first_of_run) {
    measure_in_cluster(s, c, plain_columns);
  } else {
    advance(s.columns, c);
    if (mode.clusters)
      restart_cluster_at(s, c);
  }
  s.units.push_back(
      {c == blank ? unit_kind::blank : unit_kind::text, std::string(1, static_cast<char>(c))});
}

// The UTF-8 character that is no control at `text[at]`, where the mode
// reads them; its length, 0 for none.
inline std::size_t character_length(std::string_view text, std::size_t at, const text_mode& mode,
                                    char32_t& code) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  if (*p < 0x80 || !mode.utf8)
    return 0;
  const int n = decode_utf8(*p, p + 1, text.size() - at - 1, code);
  return n > 0 && !is_control_code(code) ? static_cast<std::size_t>(n) : 0;
}

// Reads the segment of `text` from `at` to its CR or the end; returns where it stopped.
inline std::size_t read_segment(std::string_view text, std::size_t at, const text_mode& mode,
                                segment& s, reference_line& r) {
  for (; at < text.size() && text[at] != '\r'; ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    const bool first_of_run = !s.in_plain_run;
    s.in_plain_run = false;
    switch (classify(c)) {
    case byte_class::blank:
      if (s.leading) {
        // The leading blanks were taken as runs of their own, none joining
        // what came before.
        advance(s.columns, c);
        if (mode.clusters)
          restart_cluster_at(s, c);
        s.units.push_back({unit_kind::blank, " "});
        break;
      }
      [[fallthrough]];
    case byte_class::printable:
      take_plain(s, c, first_of_run, mode);
      s.in_plain_run = true;
      break;
    case byte_class::tab: {
      const std::int32_t blanks = tab_advance(s.columns.column);
      advance(s.columns, c);
      if (mode.clusters)
        break_cluster(s);
      for (std::int32_t i = 0; i < blanks; ++i)
        s.units.push_back({unit_kind::blank, " "});
      break;
    }
    case byte_class::backspace:
      end_leading_run(s);
      advance(s.columns, c);
      if (mode.clusters)
        break_cluster(s);
      s.units.push_back({unit_kind::backspace, "\b"});
      break;
    default: {
      const bool may_begin_unit = (c == escape && mode.keep_escapes) || (c >= 0x80 && mode.utf8);
      const reference_escape e = c == escape && mode.keep_escapes
                                     ? escape_after(text.substr(at + 1), mode.utf8)
                                     : reference_escape{};
      char32_t code = 0;
      const std::size_t n = e.length != 0 ? e.length : character_length(text, at, mode, code);
      if (n == 0) {
        // A dropped control leaves the cluster going; a unit that failed to
        // begin stands between two.
        ++r.rejected;
        if (may_begin_unit && mode.clusters)
          break_cluster(s);
        break;
      }
      const std::string bytes(text.substr(at, n));
      at += n - 1;
      if (e.what == reference_escape::kind::dropped) {
        // Gone, as if it had never been there.
        ++r.escapes_dropped;
        break;
      }
      if (e.what == reference_escape::kind::kept) {
        s.units.push_back({unit_kind::escape, bytes});
        break;
      }
      end_leading_run(s);
      const std::int32_t columns = character_columns(width_of(code), mode.ambiguous_wide);
      if (mode.clusters)
        measure_in_cluster(s, code, columns);
      else
        advance_character(s.columns, 0, columns);
      s.units.push_back({unit_kind::text, bytes});
      break;
    }
    }
  }
  end_leading_run(s);
  return at;
}

// Closes the segment: its trailing blanks and BS go, the kept escapes among
// them stay in their order. Returns its trimmed column.
inline std::int32_t close_segment(segment& s) {
  std::int32_t trailing_blanks = 0;
  std::vector<unit> escapes;
  while (!s.units.empty() && s.units.back().what != unit_kind::text) {
    if (s.units.back().what == unit_kind::escape)
      escapes.insert(escapes.begin(), s.units.back());
    else if (s.units.back().what == unit_kind::blank)
      ++trailing_blanks;
    s.units.pop_back();
  }
  s.units.insert(s.units.end(), escapes.begin(), escapes.end());
  return trimmed_column(s.columns, trailing_blanks);
}

} // namespace reference_detail

// Measures `line`, its line end (LF, CR LF or FF) included if it has one,
// in `mode`. The line holds no other LF or FF.
inline reference_line reference_measure(std::string_view line, const text_mode& mode) {
  using namespace reference_detail;
  reference_line r;
  std::string_view text = line;
  if (!text.empty() && (text.back() == '\n' || text.back() == '\f')) {
    const bool crlf = text.size() >= 2 && text.substr(text.size() - 2) == "\r\n";
    r.line_end = text.substr(text.size() - (crlf ? 2 : 1));
    text.remove_suffix(r.line_end.size());
  }
  r.lead = INT32_MAX;
  for (std::size_t at = 0;; ++at) {
    segment s;
    at = read_segment(text, at, mode, s, r);
    r.lead = std::min(r.lead, s.leading_count);
    r.extent = std::max(r.extent, close_segment(s));
    r.visible = r.visible || std::any_of(s.units.begin(), s.units.end(), [](const unit& u) {
                  return u.what == unit_kind::text || u.what == unit_kind::escape;
                });
    for (const unit& u : s.units)
      r.unmoved += u.bytes;
    r.segments.push_back(std::move(s.units));
    if (at == text.size())
      break;
    r.unmoved += '\r';
  }
  r.unmoved += r.line_end;
  return r;
}

// The line written moved: `shift` spaces before every segment, and the first
// `lead` blank columns of each segment's leading run passed over. Every
// segment begins with at least `lead` of them, unless trimming took them.
inline std::string placed(const reference_line& r, std::int32_t lead, std::size_t shift) {
  std::string written;
  for (std::size_t i = 0; i < r.segments.size(); ++i) {
    if (i > 0)
      written += '\r';
    written.append(shift, ' ');
    std::int32_t skip = lead;
    bool leading = true;
    for (const reference_unit& u : r.segments[i]) {
      leading = leading && u.what != reference_unit::kind::text &&
                u.what != reference_unit::kind::backspace;
      if (leading && skip > 0 && u.what == reference_unit::kind::blank)
        --skip;
      else
        written += u.bytes;
    }
  }
  return written + r.line_end;
}

} // namespace midline::test_support
