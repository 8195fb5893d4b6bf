/*
 * Implements the buffered standard output. It holds the one global output stream and a write loop
 * that keeps the first failure and then writes nothing more. It also holds the slow paths of
 * put_bytes and put_spaces, which flush when the buffer lacks room, send large blocks straight to
 * the descriptor, and write out after each call when the output is unbuffered.
 */
#include "engine/text_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace midline {

output_stream output;

namespace {

// Blocks at least this long skip the buffer when it cannot take them.
constexpr std::size_t direct_write_size = output_buffer_size / 2;

void write_all(const unsigned char* data, std::size_t n) {
  // EINTR retries; a write of zero bytes is recorded as EIO, so the loop cannot spin on it.
  while (n > 0 && output.error == 0) {
    const ssize_t done = write(output.fd, data, n);
    if (done > 0) {
      data += done;
      n -= static_cast<std::size_t>(done);
    } else if (done < 0 && errno != EINTR) {
      output.error = errno;
    } else if (done == 0) {
      output.error = EIO;
    }
  }
}

void finish_call() {
  if (output.unbuffered)
    flush_output();
}

} // namespace

void attach_output(int fd) {
  output.fd = fd;
  output.used = 0;
  output.error = 0;
}

void flush_output() {
  const std::size_t n = output.used;
  output.used = 0;
  write_all(output.buffer, n);
}

void put_bytes_slowly(const void* data, std::size_t n) {
  if (output_failed())
    return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (n > output_buffer_size - output.used) {
    flush_output();
    // With the 128 KiB buffer, a block of 64 KiB or more that does not fit is written directly. A
    // smaller one always fits in the buffer just emptied.
    if (n >= direct_write_size) {
      write_all(bytes, n);
      return;
    }
  }
  std::memcpy(output.buffer + output.used, bytes, n);
  output.used += n;
  finish_call();
}

void put_spaces_slowly(std::size_t n) {
  while (n > 0 && !output_failed()) {
    if (output.used == output_buffer_size)
      flush_output();
    // Each pass fills at most the rest of the buffer: with 100 bytes free and n 300, 100 spaces go
    // in, then a flush makes room for the other 200.
    const std::size_t chunk = std::min(n, output_buffer_size - output.used);
    std::memset(output.buffer + output.used, ' ', chunk);
    output.used += chunk;
    n -= chunk;
  }
  finish_call();
}

} // namespace midline
