#include "engine/print_line_reader.h"

#include "engine/byte_scan.h"

#include <algorithm>
#include <cstdint>

namespace midline {

namespace {

// How a segment ended.
enum class segment_end { line_end, carriage_return, input_end, buffer_full };

// The next accepted character of `in` (blank, printable, HT, BS, CR, LF, FF)
// or `end_of_input`. Every other character is dropped with a warning.
int next_char(input_stream& in, const warning_sink& warnings) {
  for (;;) {
    const int c = input_getc(in);
    if (c == end_of_input || is_accepted(static_cast<unsigned char>(c)))
      return c;
    report_char_ignored(warnings, static_cast<unsigned char>(c));
  }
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
int read_leading_run(input_stream& in, line_builder& b, const warning_sink& warnings) {
  for (;;) {
    take_blank_run(in, b);
    const int c = next_char(in, warnings);
    if ((c != blank && c != tab) || !fits(b, static_cast<unsigned char>(c)))
      return c;
    take(b, static_cast<unsigned char>(c));
  }
}

// Reads the main part of a segment from its current character `c` to its end.
segment_end read_segment_rest(input_stream& in, line_builder& b, int c,
                              const warning_sink& warnings) {
  for (;; c = next_char(in, warnings)) {
    if (c == end_of_input) {
      close_segment(b, 0);
      return segment_end::input_end;
    }
    const auto ch = static_cast<unsigned char>(c);
    if (!fits(b, ch)) {
      report_line_overflow(warnings);
      carry_char(in, c);
      close_segment(b, 0);
      return segment_end::buffer_full;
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
segment_end read_segment(input_stream& in, line_builder& b, const warning_sink& warnings) {
  begin_segment(b);
  const int c = read_leading_run(in, b, warnings);
  return read_segment_rest(in, b, c, warnings);
}

bool holds_visible(const print_line& line) {
  const auto* text = reinterpret_cast<const unsigned char*>(line.line_buffer);
  return std::any_of(text, text + line.line_length, is_visible);
}

} // namespace

int read_print_line(input_stream& in, print_line& line, option_settings& settings,
                    const warning_sink& warnings) {
  if (line.print_line_eof_pending) {
    line.print_line_eof_pending = false;
    return -1;
  }
  line_builder b(line);
  segment_end end;
  while ((end = read_segment(in, b, warnings)) == segment_end::carriage_return) {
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
