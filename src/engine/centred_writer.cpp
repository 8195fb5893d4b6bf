#include "engine/centred_writer.h"

#include "engine/column_model.h"
#include "engine/text_units.h"

#include <cstdint>
#include <cstring>

namespace midline {

namespace {

// All of the arithmetic is signed 16-bit, like the settings it reads: a
// difference wraps before it is compared.
std::int16_t wrap16(int value) {
  return static_cast<std::int16_t>(value);
}

// Index just past the first `lead` blanks of the segment at `at`, stopping
// early at its terminator or at the end of the text. The kept escapes among
// them are written, in their place.
std::size_t skip_lead(const stored_line& line, std::int16_t lead, std::size_t at,
                      output_stream& out) {
  const auto* const text = reinterpret_cast<const unsigned char*>(line.text);
  for (std::int16_t k = 0; k < lead && at < line.length;) {
    const unsigned char c = text[at];
    if (ends_segment(c))
      break;
    if (c == escape) {
      const std::size_t n = stored_escape_length(text + at);
      put_bytes(out, line.text + at, n);
      at += n;
      continue;
    }
    ++k;
    ++at;
  }
  return at;
}

// Writes the stored text from `at` to its end, a line end that came as CR LF
// as CR LF.
void put_rest(const stored_line& line, std::size_t at, output_stream& out) {
  if (!line.crlf_end) {
    put_bytes(out, line.text + at, line.length - at);
    return;
  }
  static constexpr char crlf[] = {carriage_return, line_feed};
  put_bytes(out, line.text + at, line.length - 1 - at);
  put_bytes(out, crlf, sizeof crlf);
}

// Writes every CR-separated segment behind the same shift.
void write_segments(const stored_line& line, std::int16_t lead, std::size_t shift,
                    output_stream& out) {
  const char* const text = line.text;
  const std::size_t length = line.length;
  std::size_t at = 0;
  for (;;) {
    put_spaces(out, shift);
    at = skip_lead(line, lead, at, out);
    const void* cr = std::memchr(text + at, carriage_return, length - at);
    if (cr == nullptr) {
      put_rest(line, at, out);
      return;
    }
    const auto next = static_cast<std::size_t>(static_cast<const char*>(cr) - text) + 1;
    put_bytes(out, text + at, next - at);
    at = next;
  }
}

} // namespace

std::size_t centring_shift(std::int16_t text_width, const option_settings& settings) {
  const std::int16_t pad = wrap16(settings.width - settings.indent) < text_width
                               ? std::int16_t{0}
                               : wrap16(wrap16(settings.width - text_width) / 2);
  return static_cast<std::size_t>(settings.indent > 0 ? settings.indent : 0) +
         static_cast<std::size_t>(pad > 0 ? pad : 0);
}

stored_line stored_form(const print_line& line) {
  return {line.line_buffer, line.line_length, line.lead,       line.extent,
          line.overprinted, line.crlf_end,    line.has_escapes};
}

void write_unchanged(const stored_line& line, output_stream& out) {
  put_rest(line, 0, out);
}

void write_shifted(const stored_line& line, std::int16_t lead, std::size_t shift,
                   output_stream& out) {
  if (!line.overprinted && !line.has_escapes) {
    // One segment with visible text: it begins with at least `lead` blanks.
    put_spaces(out, shift);
    put_rest(line, static_cast<std::size_t>(lead), out);
    return;
  }
  write_segments(line, lead, shift, out);
}

void write_centred(const print_line& line, const option_settings& settings, output_stream& out) {
  const stored_line stored = stored_form(line);
  const std::int16_t text_width = wrap16(line.extent - line.lead);
  if (text_width <= 0)
    write_unchanged(stored, out);
  else
    write_shifted(stored, line.lead, centring_shift(text_width, settings), out);
}

} // namespace midline
