// Short runs of bytes moved in strokes of fixed size, which may read and
// write past them: a few vector moves and no loop or call whose branches
// guess at the length.
#pragma once

#include <cstddef>
#include <cstring>

namespace midline {

// 32 bytes moved as one value: one load or store of a vector where the
// processor has vectors of 32 bytes, two of 16 where it has not. A copy by
// memcpy would be made of 16-byte moves in either case.
typedef unsigned char thirty_two_bytes __attribute__((vector_size(32)));

// The bytes moved at a stroke.
inline constexpr std::size_t copy_stroke = 2 * sizeof(thirty_two_bytes);

// Moves a stroke of copy_stroke bytes, as two of 32.
inline void move_stroke(unsigned char* to, const unsigned char* from) {
  thirty_two_bytes low;
  thirty_two_bytes high;
  std::memcpy(&low, from, sizeof low);
  std::memcpy(&high, from + sizeof low, sizeof high);
  std::memcpy(to, &low, sizeof low);
  std::memcpy(to + sizeof low, &high, sizeof high);
}

// Copies the n bytes at `from`, up to two strokes of them, which may be read
// in strokes of copy_stroke past them, to `to`, where as many may be written
// past them; returns past them. Always two strokes, the second over the last
// copy_stroke bytes, or the first again: no branch guesses at the length.
inline unsigned char* copy_run(unsigned char* to, const unsigned char* from, std::size_t n) {
  move_stroke(to, from);
  const std::size_t last = n > copy_stroke ? n - copy_stroke : 0;
  move_stroke(to + last, from + last);
  return to + n;
}

} // namespace midline
