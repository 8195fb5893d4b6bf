// Standard output, written through a buffer of its own in large blocks, or at
// once after every call when made unbuffered. The first failed write is kept
// in `output.error`; everything after it is discarded.
#pragma once

#include <cstddef>
#include <cstring>

namespace midline {

inline constexpr std::size_t output_buffer_size = 128 * 1024;

struct output_stream {
  int fd = 1;
  std::size_t used = 0;    // bytes waiting in `buffer`
  bool unbuffered = false; // write out at the end of every call
  int error = 0;           // errno of the first failed write, 0 while none failed
  unsigned char buffer[output_buffer_size];
};

extern output_stream output;

inline bool output_failed() {
  return output.error != 0;
}

// Makes `fd` the output, with nothing waiting and no failure recorded.
void attach_output(int fd);

// Writes out whatever waits in the buffer.
void flush_output();

// The general forms of the writes below: any size, unbuffered output, failures.
void put_bytes_slowly(const void* data, std::size_t n);
void put_spaces_slowly(std::size_t n);

inline bool output_takes_fast(std::size_t n) {
  return n <= output_buffer_size - output.used && !output.unbuffered && output.error == 0;
}

inline void put_bytes(const void* data, std::size_t n) {
  if (n == 0)
    return;
  if (!output_takes_fast(n)) {
    put_bytes_slowly(data, n);
    return;
  }
  std::memcpy(output.buffer + output.used, data, n);
  output.used += n;
}

inline void put_byte(unsigned char c) {
  put_bytes(&c, 1);
}

inline void put_spaces(std::size_t n) {
  // A short run is written as one fixed-size block, of which only n count.
  constexpr std::size_t block = 64;
  if (n > block || !output_takes_fast(block)) {
    put_spaces_slowly(n);
    return;
  }
  std::memset(output.buffer + output.used, ' ', block);
  output.used += n;
}

// Room for `n` bytes written straight into the buffer, n at most the
// buffer's size: flushes first when less is free. Returns where they go;
// output_commit then counts those of them that were written.
inline unsigned char* output_reserve(std::size_t n) {
  if (n > output_buffer_size - output.used)
    flush_output();
  return output.buffer + output.used;
}

inline void output_commit(std::size_t n) {
  output.used += n;
  if (output.unbuffered)
    flush_output();
}

} // namespace midline
