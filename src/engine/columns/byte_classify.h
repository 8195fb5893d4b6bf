// Classification of bytes many at a time: where the run of blanks and
// printable characters ends, and where the next line end is. An accelerator
// for finding and measuring lines: every class it tests for is a class of the
// column model, and each scan gives what a loop over `classify` gives. It
// works 16 bytes at a time, 32 with AVX2 where the processor has it, and hands
// the bytes that do not fill a vector to the loop.
#pragma once

#include "engine/columns/column_model.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace midline {

// How many bytes the scans take at once.
enum class vector_width : std::uint8_t {
  none,   // one at a time: the reference the others must agree with
  narrow, // 16, with the vectors of every x86-64 processor
  wide,   // 32, with AVX2
};

// Whether the processor has AVX2, for vector_width::wide.
inline bool processor_has_avx2() {
#if defined(__SSE2__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// Whether `c` ends the bytes a line finder looks at: a line end, or the
// Ctrl-Z that ends the input.
constexpr bool ends_line_or_input(unsigned char c) {
  return ends_print_line(c) || c == ctrl_z;
}

namespace detail {

inline std::size_t plain_prefix_bytes(const unsigned char* p, std::size_t i, std::size_t n) {
  while (i < n && is_plain(p[i]))
    ++i;
  return i;
}

inline std::size_t line_end_bytes(const unsigned char* p, std::size_t i, std::size_t n) {
  while (i < n && !ends_line_or_input(p[i]))
    ++i;
  return i;
}

#if defined(__SSE2__)
// Bit i set when byte i of the 16 is not a blank or printable character.
inline unsigned outside_plain(__m128i chunk) {
  const __m128i shifted = _mm_sub_epi8(chunk, _mm_set1_epi8(static_cast<char>(blank)));
  const __m128i inside = _mm_cmpeq_epi8(
      _mm_min_epu8(shifted, _mm_set1_epi8(static_cast<char>(last_printable - blank))), shifted);
  return ~static_cast<unsigned>(_mm_movemask_epi8(inside)) & 0xFFFFu;
}

// Bit i set when byte i of the 16 is LF, FF or Ctrl-Z.
inline unsigned line_ends(__m128i chunk) {
  const __m128i hit =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(line_feed))),
                                _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(form_feed)))),
                   _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(ctrl_z))));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}

template <class Bits>
std::size_t first_narrow(const unsigned char* p, std::size_t& i, std::size_t n, Bits bits) {
  for (; i + 16 <= n; i += 16) {
    const unsigned hit = bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (hit != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(hit));
  }
  return n;
}

// The same with AVX2, out of line: code that calls it stays free of AVX2,
// whose mixing with SSE code costs more than the wider vectors save.
[[gnu::target("avx2"), gnu::noinline]] inline std::size_t
plain_prefix_wide(const unsigned char* p, std::size_t i, std::size_t n) {
  const __m256i low = _mm256_set1_epi8(static_cast<char>(blank));
  const __m256i span = _mm256_set1_epi8(static_cast<char>(last_printable - blank));
  for (; i + 32 <= n; i += 32) {
    const __m256i shifted =
        _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)), low);
    const auto inside = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(shifted, span), shifted)));
    if (inside != 0xFFFF'FFFFu)
      return i + static_cast<std::size_t>(__builtin_ctz(~inside));
  }
  std::size_t at = i;
  const std::size_t found = first_narrow(p, at, n, outside_plain);
  return found != n ? found : plain_prefix_bytes(p, at, n);
}

[[gnu::target("avx2"), gnu::noinline]] inline std::size_t
line_end_wide(const unsigned char* p, std::size_t i, std::size_t n) {
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(line_feed));
  const __m256i ff = _mm256_set1_epi8(static_cast<char>(form_feed));
  const __m256i z = _mm256_set1_epi8(static_cast<char>(ctrl_z));
  for (; i + 32 <= n; i += 32) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i hit =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(chunk, lf), _mm256_cmpeq_epi8(chunk, ff)),
                        _mm256_cmpeq_epi8(chunk, z));
    const auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
    if (bits != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(bits));
  }
  std::size_t at = i;
  const std::size_t found = first_narrow(p, at, n, line_ends);
  return found != n ? found : line_end_bytes(p, at, n);
}
#endif

} // namespace detail

// Length of the run at the start of [p, p + n) made only of blanks and
// printable characters.
inline std::size_t plain_prefix(const unsigned char* p, std::size_t n, vector_width w) {
#if defined(__SSE2__)
  if (w == vector_width::wide)
    return detail::plain_prefix_wide(p, 0, n);
  if (w == vector_width::narrow) {
    std::size_t at = 0;
    const std::size_t found = detail::first_narrow(p, at, n, detail::outside_plain);
    return found != n ? found : detail::plain_prefix_bytes(p, at, n);
  }
#else
  (void)w;
#endif
  return detail::plain_prefix_bytes(p, 0, n);
}

// Index of the first LF, FF or Ctrl-Z in [p, p + n), or n.
inline std::size_t line_end_prefix(const unsigned char* p, std::size_t n, vector_width w) {
#if defined(__SSE2__)
  if (w == vector_width::wide)
    return detail::line_end_wide(p, 0, n);
  if (w == vector_width::narrow) {
    std::size_t at = 0;
    const std::size_t found = detail::first_narrow(p, at, n, detail::line_ends);
    return found != n ? found : detail::line_end_bytes(p, at, n);
  }
#else
  (void)w;
#endif
  return detail::line_end_bytes(p, 0, n);
}

// Index of the first LF or Ctrl-Z in [p, p + n), or n: where a copied line
// or the input ends.
inline std::size_t copy_end_prefix(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8(static_cast<char>(line_feed));
  const __m128i z = _mm_set1_epi8(static_cast<char>(ctrl_z));
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto hit = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, lf), _mm_cmpeq_epi8(x, z))));
    if (hit != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(hit));
  }
#endif
  while (i < n && p[i] != line_feed && p[i] != ctrl_z)
    ++i;
  return i;
}

// Length of the run of blanks at the start of [p, p + n).
inline std::size_t blank_prefix(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && p[i] == blank)
    ++i;
  return i;
}

} // namespace midline
