#include "engine/print_line_reader.h"

#include "engine/byte_scan.h"

#include <algorithm>
#include <cstdint>

namespace midline {

namespace {

// How a segment ended.
enum class segment_end { line_end, carriage_return, input_end, buffer_full };

// Whether byte `c` may begin a unit longer than a byte under `settings`: a
// UTF-8 character or a kept escape.
bool may_begin_unit(unsigned char c, const option_settings& settings) {
  return (settings.utf8 && c >= 0x80) || (settings.keep_escapes && c == escape);
}

// The next accepted character of `in` (blank, printable, HT, BS, CR, LF, FF),
// the first byte of what may be a longer unit, or `end_of_input`. Every other
// byte is dropped with a warning.
int next_char(input_stream& in, const option_settings& settings, const warning_sink& warnings) {
  for (;;) {
    const int c = input_getc(in);
    if (c == end_of_input)
      return c;
    const auto ch = static_cast<unsigned char>(c);
    if (is_accepted(ch) || may_begin_unit(ch, settings))
      return c;
    report_char_ignored(warnings, ch);
  }
}

// A unit longer than a byte: its length with its first byte, 0 for none.
struct text_unit {
  std::size_t length = 0;
  char32_t code = 0; // of a UTF-8 character
};

// Applies `scan` to the bytes after the first byte of a unit, which stand at
// the input's position, reading ahead until it can tell (it returns -1 while
// it cannot). The input's end tells too: nothing is complete there.
template <class Scan> std::size_t scan_ahead(input_stream& in, Scan scan) {
  for (std::size_t want = 1;;) {
    const std::size_t have = fill_ahead(in, want);
    const int length = scan(in.buffer + in.pos, have);
    if (length >= 0)
      return static_cast<std::size_t>(length);
    if (have < want)
      return 0;
    want = have + 1;
  }
}

// The unit that `first`, just taken from `in`, begins: a well-formed UTF-8
// character that is no control, or a kept escape.
text_unit scan_unit(input_stream& in, unsigned char first, const option_settings& settings) {
  text_unit unit;
  if (first == escape) {
    unit.length = scan_ahead(in, [&](const unsigned char* rest, std::size_t n) {
      return kept_escape_length(rest, n, settings.utf8);
    });
    return unit;
  }
  unit.length = scan_ahead(in, [&](const unsigned char* rest, std::size_t n) {
    return decode_utf8(first, rest, n, unit.code);
  });
  if (is_control_code(unit.code))
    unit.length = 0;
  return unit;
}

// Takes a run of blanks from the buffered input at once.
void take_blank_run(input_stream& in, line_builder& b) {
  const auto window = input_window(in);
  const std::size_t n = blank_prefix(window.data(), std::min(window.size(), room(b)));
  consume_input(in, n);
  take_blanks(b, n);
}

// Takes a run of blanks and printable characters from the buffered input at
// once, as far as there is room.
void take_plain_run(input_stream& in, line_builder& b) {
  const auto window = input_window(in);
  consume_input(in, take_plain_run(b, window.data(), window.size()));
}

// Takes the leading blanks and tabs of a segment and returns the character
// after them, which the main loop handles.
int read_leading_run(input_stream& in, line_builder& b, const option_settings& settings,
                     const warning_sink& warnings) {
  for (;;) {
    take_blank_run(in, b);
    const int c = next_char(in, settings, warnings);
    if ((c != blank && c != tab) || !fits(b, static_cast<unsigned char>(c)))
      return c;
    take(b, static_cast<unsigned char>(c));
  }
}

// Ends the segment before `c`, which does not fit: it is handed back to be
// the first character of the next print line.
segment_end overflow(input_stream& in, line_builder& b, int c, const warning_sink& warnings) {
  report_line_overflow(warnings);
  carry_char(in, c);
  close_segment(b, 0);
  return segment_end::buffer_full;
}

// Reads the main part of a segment from its current character `c` to its end.
segment_end read_segment_rest(input_stream& in, line_builder& b, int c,
                              const option_settings& settings, const warning_sink& warnings) {
  // A kept escape leaves the leading run going: the blanks after it are
  // still leading ones.
  const auto next = [&] {
    return b.leading ? read_leading_run(in, b, settings, warnings)
                     : next_char(in, settings, warnings);
  };
  for (;; c = next()) {
    if (c == end_of_input) {
      close_segment(b, 0);
      return segment_end::input_end;
    }
    const auto ch = static_cast<unsigned char>(c);
    if (!is_accepted(ch)) {
      const text_unit unit = scan_unit(in, ch, settings);
      if (unit.length == 0) {
        report_char_ignored(warnings, ch);
        break_cluster(b);
        continue;
      }
      if (unit.length > room(b))
        return overflow(in, b, c, warnings);
      const unsigned char* const rest = in.buffer + in.pos;
      if (ch == escape)
        take_escape(b, rest, unit.length - 1);
      else
        take_character(b, ch, rest, unit.length - 1, unit.code);
      consume_input(in, unit.length - 1);
      continue;
    }
    if (!fits(b, ch)) {
      return overflow(in, b, c, warnings);
    }
    switch (classify(ch)) {
    case byte_class::line_end:
      close_segment(b, ch);
      b.line.crlf_end = ch == line_feed && take_crlf(in);
      return segment_end::line_end;
    case byte_class::carriage_return:
      close_segment(b, ch);
      return segment_end::carriage_return;
    case byte_class::blank:
    case byte_class::printable:
      take(b, ch);
      take_plain_run(in, b);
      break;
    default: // tab or BS
      take(b, ch);
      break;
    }
  }
}

// Reads one segment from its first character to its end.
segment_end read_segment(input_stream& in, line_builder& b, const option_settings& settings,
                         const warning_sink& warnings) {
  begin_segment(b);
  const int c = read_leading_run(in, b, settings, warnings);
  return read_segment_rest(in, b, c, settings, warnings);
}

// Whether a print line cut short by the end of the input is worth
// delivering: it holds a printable character, any UTF-8 character (even one
// that fills no column) or a kept escape (a colour reset, say).
bool holds_visible(const print_line& line) {
  const auto* text = reinterpret_cast<const unsigned char*>(line.line_buffer);
  return std::any_of(text, text + line.line_length,
                     [](unsigned char c) { return is_visible(c) || c >= 0x80 || c == escape; });
}

} // namespace

int read_print_line(input_stream& in, print_line& line, option_settings& settings,
                    const warning_sink& warnings) {
  if (line.print_line_eof_pending) {
    line.print_line_eof_pending = false;
    return -1;
  }
  line_builder b(line, settings);
  segment_end end;
  while ((end = read_segment(in, b, settings, warnings)) == segment_end::carriage_return) {
  }
  if (settings.indent_from_text) {
    settings.indent = line.lead;
    settings.indent_from_text = false;
  }
  if (end == segment_end::input_end) {
    // A remainder with nothing visible in it is no print line.
    if (!holds_visible(line))
      return -1;
    line.print_line_eof_pending = true;
  }
  return line.extent;
}

} // namespace midline
