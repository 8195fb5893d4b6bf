#include "engine/stream_schedule.h"

#include "driver/settings.h"
#include "engine/byte_scan.h"
#include "engine/centred_writer.h"
#include "engine/engine_state.h"
#include "engine/plain_lines.h"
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

// Centres up to line_count print lines, plain ones in bulk. False when the
// input (or the output) ended first.
bool centre_lines() {
  const std::uint64_t limit =
      settings.line_count == unlimited_line_count ? UINT64_MAX : settings.line_count;
  std::uint64_t centred = 0;
  while (centred < limit) {
    centred += centre_plain_lines(limit - centred);
    if (centred == limit)
      break;
    if (read_print_line() == -1)
      return false;
    write_centred();
    ++centred;
    if (output_failed())
      return false;
  }
  return true;
}

// Copies [p, end) as text mode delivers it, dropping the CR of every CR LF,
// up to the first byte that text mode must look at one by one: Ctrl-Z, or a CR
// whose follower is not yet buffered. Returns where it stopped.
const unsigned char* copy_dropping_cr(const unsigned char* p, const unsigned char* const end) {
  constexpr std::size_t stretch = output_buffer_size / 2;
  while (p != end && !output_failed()) {
    const std::size_t span = std::min(static_cast<std::size_t>(end - p), stretch);
    const copied done = copy_text_mode(output_reserve(span + 16), p, span);
    output_commit(done.written);
    p += done.read;
    if (done.read < span)
      break;
  }
  return p;
}

// Copies the buffered bytes as text mode delivers them, up to the first one
// that it must look at one by one; a window without a CR goes out as it stands.
void copy_buffered_run() {
  const auto window = input_window();
  const unsigned char* const start = window.data();
  const unsigned char* const end = start + window.size();
  const unsigned char* p = start + find_first_of(start, window.size(), '\r', ctrl_z, ctrl_z);
  put_bytes(start, static_cast<std::size_t>(p - start));
  if (p != end && *p == '\r')
    p = copy_dropping_cr(p, end);
  consume_input(static_cast<std::size_t>(p - start));
}

// Copies the rest of the input as text mode delivers it, in whole blocks.
void copy_tail() {
  while (!output_failed()) {
    copy_buffered_run();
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
