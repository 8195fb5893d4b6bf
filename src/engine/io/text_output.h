// An output written through a buffer of its own in large writes; whoever
// must see what was written so far flushes it. The first failed write is kept
// in `error`; everything after it is discarded.
#pragma once

#include <cstddef>
#include <cstring>

namespace midline {

inline constexpr std::size_t output_buffer_size = 128 * 1024;

struct output_stream {
  int fd = 1;
  std::size_t used = 0; // bytes waiting in `buffer`
  int error = 0;        // errno of the first failed write, 0 while none failed
  unsigned char buffer[output_buffer_size];
};

inline bool output_failed(const output_stream& out) {
  return out.error != 0;
}

// Makes `fd` the output of `out`, with nothing waiting and no failure recorded.
void attach_output(output_stream& out, int fd);

// Writes out whatever waits in the buffer.
void flush_output(output_stream& out);

// The general forms of the writes below: any size, failures.
void put_bytes_slowly(output_stream& out, const void* data, std::size_t n);
void put_spaces_slowly(output_stream& out, std::size_t n);

inline bool output_takes_fast(const output_stream& out, std::size_t n) {
  return n <= output_buffer_size - out.used && out.error == 0;
}

inline void put_bytes(output_stream& out, const void* data, std::size_t n) {
  if (n == 0)
    return;
  if (!output_takes_fast(out, n)) {
    put_bytes_slowly(out, data, n);
    return;
  }
  std::memcpy(out.buffer + out.used, data, n);
  out.used += n;
}

// Writes n bytes as put_bytes does, but a large run, of half the buffer or
// more, straight to the output once what waits in the buffer is written out:
// a copy of whole input chunks costs no copy through the buffer.
void put_large(output_stream& out, const void* data, std::size_t n);

// Where up to `n` bytes may be written at a stroke, after what waits in the
// buffer; nullptr when the buffer cannot take them now, and the writes above
// must serve. commit_output then tells how far the writing went.
inline unsigned char* output_room(output_stream& out, std::size_t n) {
  return output_takes_fast(out, n) ? out.buffer + out.used : nullptr;
}

// Takes what was written from output_room up to `to` as written.
inline void commit_output(output_stream& out, const unsigned char* to) {
  out.used = static_cast<std::size_t>(to - out.buffer);
}

inline void put_byte(output_stream& out, unsigned char c) {
  put_bytes(out, &c, 1);
}

inline void put_spaces(output_stream& out, std::size_t n) {
  // A short run is written as one run of fixed size, of which only n count.
  constexpr std::size_t most = 64;
  if (n > most || !output_takes_fast(out, most)) {
    put_spaces_slowly(out, n);
    return;
  }
  std::memset(out.buffer + out.used, ' ', most);
  out.used += n;
}

} // namespace midline
