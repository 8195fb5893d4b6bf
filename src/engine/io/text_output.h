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

// Writes `blanks` blanks, the n bytes at `text` and the `ending_n` (at most
// two) bytes at `ending`: a line moved right, in one go where the buffer
// takes it.
inline void put_placed(output_stream& out, std::size_t blanks, const void* text, std::size_t n,
                       const unsigned char* ending, std::size_t ending_n) {
  constexpr std::size_t most_blanks = 64;
  if (blanks > most_blanks || !output_takes_fast(out, most_blanks + n + 2)) {
    put_spaces_slowly(out, blanks);
    put_bytes(out, text, n);
    put_bytes(out, ending, ending_n);
    return;
  }
  unsigned char* to = out.buffer + out.used;
  std::memset(to, ' ', most_blanks);
  to += blanks;
  std::memcpy(to, text, n);
  to += n;
  to[0] = ending[0];
  to[1] = ending[ending_n - 1];
  out.used += blanks + n + ending_n;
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
