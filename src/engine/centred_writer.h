// The centred writer: writes a print line to an output, every segment moved
// right alike so that the visible text stands centred within `settings.width`
// behind a margin of `settings.indent`.
#pragma once

#include "engine/print_line.h"
#include "engine/settings.h"
#include "engine/text_output.h"

#include <cstddef>
#include <cstdint>

namespace midline {

// The spaces written in front of every segment of a print line whose text
// width (extent minus lead) is positive: the `indent` margin and the pad that
// centres the text within `width`. The arithmetic is signed 16-bit, like the
// settings: differences wrap before they are compared.
std::size_t centring_shift(std::int16_t text_width, const option_settings& settings);

// A print line's stored text and measures, wherever it is kept.
struct stored_line {
  const char* text = nullptr;
  std::size_t length = 0; // its line end (one byte for a CR LF) included
  std::int16_t lead = 0;
  std::int16_t extent = 0;
  bool overprinted = false;
  bool crlf_end = false;
  bool has_escapes = false;
};

// The stored form of a print line as read_print_line left it.
stored_line stored_form(const print_line& line);

// Writes `line` as it is stored, a line end that came as CR LF as CR LF.
void write_unchanged(const stored_line& line, output_stream& out);

// Writes every segment of `line` behind `shift` spaces, with its first `lead`
// blanks passed over (never past the segment's end) and the kept escapes
// among them written. Every segment must begin with at least `lead` blank
// columns.
void write_shifted(const stored_line& line, std::int16_t lead, std::size_t shift,
                   output_stream& out);

// Writes `line`, as read_print_line left it, to `out`. A line whose text
// width is not positive is written unchanged. A line end that came as CR LF
// is written as CR LF.
void write_centred(const print_line& line, const option_settings& settings, output_stream& out);

} // namespace midline
