#include "engine/raw_line_reader.h"

#include "engine/byte_scan.h"

#include <algorithm>
#include <cstring>

namespace midline {

int read_raw_line(input_stream& in, print_line& line) {
  if (line.raw_line_eof_pending) {
    line.raw_line_eof_pending = false;
    return -1;
  }
  auto* const piece = reinterpret_cast<unsigned char*>(line.line_buffer);
  std::size_t stored = 0;
  int c = 0;
  while (stored < line_limit) {
    // Bytes up to the line end or a Ctrl-Z go at once.
    const auto window = input_window(in);
    const std::size_t n = find_first_of(window.data(), std::min(window.size(), line_limit - stored),
                                        line_feed, ctrl_z, ctrl_z);
    if (n > 0) {
      std::memcpy(piece + stored, window.data(), n);
      consume_input(in, n);
      stored += n;
    }
    if (stored == line_limit)
      break;
    c = input_getbyte(in);
    if (c == end_of_input)
      break;
    // A CR LF that the print-line reader handed back comes first, whole; the
    // piece is empty then.
    if (c == line_feed && take_crlf(in))
      piece[stored++] = carriage_return;
    piece[stored++] = static_cast<unsigned char>(c);
    if (c == line_feed)
      break;
  }
  piece[stored] = '\0';
  line.line_length = stored;
  if (stored == 0)
    return -1;
  if (c == end_of_input)
    line.raw_line_eof_pending = true;
  return piece[stored - 1];
}

} // namespace midline
