// The copies of the bulk paths: a whole block at once when that covers the
// run, so that a short run costs no loop. They may write, and read, up to a
// block past what they are asked for: whoever calls them leaves that room.
#pragma once

#include "engine/column_model.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace midline {

inline constexpr std::size_t copy_block = 64;
inline constexpr std::size_t copy_chunk = 16;

// Writes n blanks at `out`; returns the end of them.
inline unsigned char* fill_blanks(unsigned char* out, std::size_t n) {
  static constexpr auto blanks = [] {
    std::array<unsigned char, copy_block> run{};
    run.fill(blank);
    return run;
  }();
  std::memcpy(out, blanks.data(), copy_block);
  for (std::size_t i = copy_block; i < n; i += copy_chunk)
    std::memcpy(out + i, blanks.data(), copy_chunk);
  return out + n;
}

// Copies the n bytes at `text` to `out`; returns the end of them.
inline unsigned char* copy_text(unsigned char* out, const unsigned char* text, std::size_t n) {
  std::memcpy(out, text, copy_block);
  for (std::size_t i = copy_block; i < n; i += copy_chunk)
    std::memcpy(out + i, text + i, copy_chunk);
  return out + n;
}

} // namespace midline
