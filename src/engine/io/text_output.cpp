#include "engine/io/text_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace midline {

namespace {

// Runs at least this long skip the buffer when it cannot take them.
constexpr std::size_t direct_write_size = output_buffer_size / 2;

void write_all(output_stream& out, const unsigned char* data, std::size_t n) {
  while (n > 0 && out.error == 0) {
    const ssize_t done = write(out.fd, data, n);
    if (done > 0) {
      data += done;
      n -= static_cast<std::size_t>(done);
    } else if (done < 0 && errno != EINTR) {
      out.error = errno;
    } else if (done == 0) {
      out.error = EIO;
    }
  }
}

} // namespace

void attach_output(output_stream& out, int fd) {
  out.fd = fd;
  out.used = 0;
  out.error = 0;
}

// The functions below run once for a buffer's worth of output, or for a run
// the buffer cannot take: out of line, so that the centring loops, which
// would otherwise take them in, keep their registers for the common case.

[[gnu::noinline]] void flush_output(output_stream& out) {
  const std::size_t n = out.used;
  out.used = 0;
  write_all(out, out.buffer, n);
}

[[gnu::noinline]] void put_bytes_slowly(output_stream& out, const void* data, std::size_t n) {
  if (output_failed(out))
    return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (n > output_buffer_size - out.used) {
    flush_output(out);
    if (n >= direct_write_size) {
      write_all(out, bytes, n);
      return;
    }
  }
  std::memcpy(out.buffer + out.used, bytes, n);
  out.used += n;
}

[[gnu::noinline]] void put_large(output_stream& out, const void* data, std::size_t n) {
  if (n < direct_write_size) {
    put_bytes(out, data, n);
    return;
  }
  if (output_failed(out))
    return;
  flush_output(out);
  write_all(out, static_cast<const unsigned char*>(data), n);
}

[[gnu::noinline]] void put_spaces_slowly(output_stream& out, std::size_t n) {
  while (n > 0 && !output_failed(out)) {
    if (out.used == output_buffer_size)
      flush_output(out);
    const std::size_t chunk = std::min(n, output_buffer_size - out.used);
    std::memset(out.buffer + out.used, ' ', chunk);
    out.used += chunk;
    n -= chunk;
  }
}

} // namespace midline
