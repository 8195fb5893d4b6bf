#include "engine/centred_writer.h"

#include "driver/settings.h"
#include "engine/engine_state.h"
#include "engine/text_output.h"

#include <cstdint>
#include <cstring>

namespace midline {

namespace {

// All of the arithmetic is signed 16-bit, like the settings it reads: a
// difference wraps before it is compared.
std::int16_t wrap16(int value) {
  return static_cast<std::int16_t>(value);
}

bool ends_segment(char c) {
  return c == '\r' || c == '\n' || c == '\f';
}

// Index just past the first `lead` characters of the segment at `at`, stopping
// early at its terminator or at the end of the text.
std::size_t skip_lead(std::size_t at) {
  const std::size_t length = engine.line_length;
  for (std::int16_t k = 0; k < engine.lead && at < length; ++k, ++at) {
    if (ends_segment(engine.line_buffer[at]))
      break;
  }
  return at;
}

// Writes every CR-separated segment behind the same shift.
void write_segments(std::size_t shift) {
  const char* const text = engine.line_buffer;
  const std::size_t length = engine.line_length;
  std::size_t at = 0;
  for (;;) {
    put_spaces(shift);
    at = skip_lead(at);
    const void* cr = std::memchr(text + at, '\r', length - at);
    const std::size_t next =
        cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text) + 1 : length;
    put_bytes(text + at, next - at);
    if (cr == nullptr)
      return;
    at = next;
  }
}

} // namespace

std::size_t centring_shift(std::int16_t text_width) {
  const std::int16_t pad = wrap16(settings.width - settings.indent) < text_width
                               ? std::int16_t{0}
                               : wrap16(wrap16(settings.width - text_width) / 2);
  return static_cast<std::size_t>(settings.indent > 0 ? settings.indent : 0) +
         static_cast<std::size_t>(pad > 0 ? pad : 0);
}

void write_centred() {
  const std::int16_t text_width = wrap16(engine.extent - engine.lead);
  if (text_width <= 0) {
    put_bytes(engine.line_buffer, engine.line_length);
    return;
  }
  const std::size_t shift = centring_shift(text_width);
  if (!engine.overprinted) {
    // One segment with visible text: it begins with exactly `lead` blanks.
    put_spaces(shift);
    put_bytes(engine.line_buffer + engine.lead,
              engine.line_length - static_cast<std::size_t>(engine.lead));
    return;
  }
  write_segments(shift);
}

} // namespace midline
