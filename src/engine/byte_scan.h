// Scans that find the next byte needing attention sixteen bytes at a time, so
// that ordinary text is measured and copied in bulk.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace midline {

// Copies the run at the start of [src, src + n) made only of blanks and
// printable characters (codes 32 to 126) to `dst`, and returns its length.
// Bytes after the run, up to `dst + n`, may be overwritten too.
inline std::size_t copy_plain_prefix(unsigned char* dst, const unsigned char* src, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i bias = _mm_set1_epi8(32);
  const __m128i top = _mm_set1_epi8(126 - 32);
  for (; i + 16 <= n; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), chunk);
    const __m128i shifted = _mm_sub_epi8(chunk, bias);
    const __m128i inside = _mm_cmpeq_epi8(_mm_min_epu8(shifted, top), shifted);
    const unsigned outside = ~static_cast<unsigned>(_mm_movemask_epi8(inside)) & 0xFFFFu;
    if (outside != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(outside));
  }
#endif
  for (; i < n && src[i] >= 32 && src[i] <= 126; ++i)
    dst[i] = src[i];
  return i;
}

// Index of the first byte of [p, p + n) equal to `a`, `b` or `c`, or `n`.
inline std::size_t find_first_of(const unsigned char* p, std::size_t n, unsigned char a,
                                 unsigned char b, unsigned char c) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)),
                                     _mm_cmpeq_epi8(x, vc));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (i < n && p[i] != a && p[i] != b && p[i] != c)
    ++i;
  return i;
}

// Length of the run of blanks at the start of [p, p + n).
inline std::size_t blank_prefix(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && p[i] == ' ')
    ++i;
  return i;
}

} // namespace midline
