#include "engine/stream_schedule.h"

#include "driver/settings.h"
#include "engine/byte_scan.h"
#include "engine/centred_writer.h"
#include "engine/engine_state.h"
#include "engine/print_line_reader.h"
#include "engine/text_input.h"
#include "engine/text_output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace midline {

namespace {

// Copies the lines numbered 1 to first_line - 1; only LF ends a line here.
// False when the input (or the output) ended first.
bool copy_head() {
  std::uint16_t line_number = 1;
  while (settings.first_line > line_number) {
    const int last = read_raw_line();
    if (last == -1)
      return false;
    put_bytes(engine.line_buffer, engine.line_length);
    if (output_failed())
      return false;
    if (last == '\n')
      ++line_number;
  }
  return true;
}

// Centres up to line_count print lines. False when the input (or the output)
// ended first.
bool centre_lines() {
  for (std::uint32_t centred = 0;
       settings.line_count == unlimited_line_count || centred < settings.line_count; ++centred) {
    if (read_print_line() == -1)
      return false;
    write_centred();
    if (output_failed())
      return false;
  }
  return true;
}

// Copies the rest of the input as text mode delivers it, in whole blocks.
void copy_tail() {
  while (!output_failed()) {
    const auto window = input_window();
    const std::size_t n = find_first_of(window.data(), window.size(), '\r', ctrl_z, ctrl_z);
    if (n > 0) {
      put_bytes(window.data(), n);
      consume_input(n);
      continue;
    }
    const int c = input_getc();
    if (c == end_of_input)
      return;
    put_byte(static_cast<unsigned char>(c));
  }
}

} // namespace

void run_schedule() {
  engine.raw_line_eof_pending = false;
  engine.print_line_eof_pending = false;
  if (copy_head() && centre_lines())
    copy_tail();
}

int read_raw_line() {
  if (engine.raw_line_eof_pending) {
    engine.raw_line_eof_pending = false;
    return -1;
  }
  auto* const piece = reinterpret_cast<unsigned char*>(engine.line_buffer);
  std::size_t stored = 0;
  int c = 0;
  while (stored < line_limit) {
    const auto window = input_window();
    const std::size_t n = find_first_of(window.data(), std::min(window.size(), line_limit - stored),
                                        '\n', '\r', ctrl_z);
    if (n > 0) {
      std::memcpy(piece + stored, window.data(), n);
      consume_input(n);
      stored += n;
    }
    if (stored == line_limit)
      break;
    c = input_getc();
    if (c == end_of_input)
      break;
    piece[stored++] = static_cast<unsigned char>(c);
    if (c == '\n')
      break;
  }
  piece[stored] = '\0';
  engine.line_length = stored;
  if (stored == 0)
    return -1;
  if (c == end_of_input)
    engine.raw_line_eof_pending = true;
  return piece[stored - 1];
}

} // namespace midline
