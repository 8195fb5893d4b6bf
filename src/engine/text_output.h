// Standard output, written through a buffer of its own in large blocks, or at
// once after every call when made unbuffered. The first failed write is kept
// in `output.error`; everything after it is discarded.
#pragma once

#include <cstddef>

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

// Makes `fd` the output, with nothing waiting and no failure recorded.
void attach_output(int fd);

void put_bytes(const void* data, std::size_t n);
void put_byte(unsigned char c);
void put_spaces(std::size_t n);

// Writes out whatever waits in the buffer.
void flush_output();

inline bool output_failed() {
  return output.error != 0;
}

} // namespace midline
