// The copies of the bulk paths: a whole block at once when that covers the
// run, so that a short run costs no loop. They may write, and read, up to a
// block past what they are asked for: whoever calls them leaves that room.
#pragma once

#include "engine/column_model.h"

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace midline {

inline constexpr std::size_t copy_block = 64;
inline constexpr std::size_t copy_chunk = 16;

// Copies one block of copy_block bytes as four vector moves, written out: a
// memcpy, or a loop the compiler takes for one, becomes in some callers a
// string move that costs more than the whole line.
inline void copy_one_block(unsigned char* out, const unsigned char* from) {
#if defined(__SSE2__)
  static_assert(copy_block == 4 * sizeof(__m128i));
  const auto move = [&](std::size_t i) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  };
  move(0);
  move(16);
  move(32);
  move(48);
#else
  std::memcpy(out, from, copy_block);
#endif
}

// Writes n blanks at `out`; returns the end of them.
inline unsigned char* fill_blanks(unsigned char* out, std::size_t n) {
  static constexpr auto blanks = [] {
    std::array<unsigned char, copy_block> run{};
    run.fill(blank);
    return run;
  }();
  copy_one_block(out, blanks.data());
  for (std::size_t i = copy_block; i < n; i += copy_chunk)
    std::memcpy(out + i, blanks.data(), copy_chunk);
  return out + n;
}

// Copies the n bytes at `text` to `out`; returns the end of them.
inline unsigned char* copy_text(unsigned char* out, const unsigned char* text, std::size_t n) {
  copy_one_block(out, text);
  for (std::size_t i = copy_block; i < n; i += copy_chunk)
    std::memcpy(out + i, text + i, copy_chunk);
  return out + n;
}

} // namespace midline
