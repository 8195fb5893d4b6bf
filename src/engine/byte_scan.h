// Scans that find the next byte needing attention sixteen bytes at a time,
// and sorts of a line's bytes into bit masks of their kinds, with AVX2 where
// the processor has it, so that ordinary text is measured and copied in bulk.
// Every class they test for is a class of the column model.
#pragma once

#include "engine/column_model.h"
#include "engine/text_units.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace midline {

#if defined(__SSE2__)
// Bit i set when byte i of the chunk is not a blank or printable character:
// is_plain, sixteen bytes at once.
inline unsigned outside_plain(__m128i chunk) {
  const __m128i shifted = _mm_sub_epi8(chunk, _mm_set1_epi8(static_cast<char>(blank)));
  const __m128i inside = _mm_cmpeq_epi8(
      _mm_min_epu8(shifted, _mm_set1_epi8(static_cast<char>(last_printable - blank))), shifted);
  return ~static_cast<unsigned>(_mm_movemask_epi8(inside)) & 0xFFFFu;
}
#endif

// Length of the run at the start of [p, p + n) made only of blanks and
// printable characters.
inline std::size_t plain_prefix(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const unsigned outside =
        outside_plain(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (outside != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(outside));
  }
#endif
  while (i < n && is_plain(p[i]))
    ++i;
  return i;
}

// Copies the run at the start of [src, src + n) made only of blanks and
// printable characters to `dst`, and returns its length. Bytes after the run,
// up to `dst + n`, may be overwritten too.
inline std::size_t copy_plain_prefix(unsigned char* dst, const unsigned char* src, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), chunk);
    const unsigned outside = outside_plain(chunk);
    if (outside != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(outside));
  }
#endif
  for (; i < n && is_plain(src[i]); ++i)
    dst[i] = src[i];
  return i;
}

// Which of 64 bytes are of the kinds that the measure of a short line needs:
// bit i stands for byte i.
struct short_line_kinds {
  std::uint64_t others = 0; // neither blank, printable nor tab: line ends among them
  std::uint64_t tabs = 0;
  std::uint64_t white = 0; // blanks and tabs
  std::uint64_t backspaces = 0;
  std::uint64_t high = 0; // 128 or more
  // Sorted in UTF-8 text only: continuation bytes, and the first bytes of
  // two-byte sequences for U+00C0 to U+02FF and of three-byte ones for
  // U+4000 to U+9FFF.
  std::uint64_t continuations = 0;
  std::uint64_t latin_leads = 0;
  std::uint64_t ideograph_leads = 0;
};

// Sorts the 64 bytes at `p`, all of which must be readable; with `utf8`,
// into the kinds of UTF-8 text too.
template <bool utf8> short_line_kinds sort_short_line(const unsigned char* p) {
  short_line_kinds kinds;
#if defined(__SSE2__)
  const auto splat = [](unsigned c) { return _mm_set1_epi8(static_cast<char>(c)); };
  const auto bits = [](__m128i m) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)));
  };
  for (unsigned k = 0; k < 64; k += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i shifted = _mm_sub_epi8(chunk, splat(blank));
    const __m128i plain =
        _mm_cmpeq_epi8(_mm_min_epu8(shifted, splat(last_printable - blank)), shifted);
    const __m128i tabs = _mm_cmpeq_epi8(chunk, splat(tab));
    kinds.others |= bits(_mm_or_si128(plain, tabs)) << k;
    kinds.tabs |= bits(tabs) << k;
    kinds.white |= bits(_mm_or_si128(tabs, _mm_cmpeq_epi8(chunk, splat(blank)))) << k;
    kinds.backspaces |= bits(_mm_cmpeq_epi8(chunk, splat(backspace))) << k;
    kinds.high |= bits(chunk) << k;
    if constexpr (utf8) {
      // As signed bytes the high bytes are negative, in their order.
      kinds.continuations |= bits(_mm_cmplt_epi8(chunk, splat(0xC0))) << k;
      kinds.latin_leads |= bits(_mm_and_si128(_mm_cmpgt_epi8(chunk, splat(0xC2)),
                                              _mm_cmplt_epi8(chunk, splat(0xCC))))
                           << k;
      kinds.ideograph_leads |= bits(_mm_and_si128(_mm_cmpgt_epi8(chunk, splat(0xE3)),
                                                  _mm_cmplt_epi8(chunk, splat(0xEA))))
                               << k;
    }
  }
  kinds.others = ~kinds.others;
#else
  for (unsigned k = 0; k < 64; ++k) {
    const std::uint64_t bit = std::uint64_t{1} << k;
    kinds.others |= is_plain(p[k]) || p[k] == tab ? 0 : bit;
    kinds.tabs |= p[k] == tab ? bit : 0;
    kinds.white |= p[k] == tab || p[k] == blank ? bit : 0;
    kinds.backspaces |= p[k] == backspace ? bit : 0;
    kinds.high |= p[k] >= 0x80 ? bit : 0;
    if constexpr (utf8) {
      kinds.continuations |= is_continuation(p[k]) ? bit : 0;
      kinds.latin_leads |= p[k] >= 0xC3 && p[k] <= 0xCB ? bit : 0;
      kinds.ideograph_leads |= p[k] >= 0xE4 && p[k] <= 0xE9 ? bit : 0;
    }
  }
#endif
  return kinds;
}

#if defined(__SSE2__)
// sort_short_line with AVX2, 32 bytes at a time, for processors that have it.
// Out of line: code that calls it stays free of AVX2, whose mixing with
// SSE code costs more than the wider vectors save.
[[gnu::target("avx2")]] inline __m256i avx2_splat(unsigned c) {
  return _mm256_set1_epi8(static_cast<char>(c));
}

[[gnu::target("avx2")]] inline std::uint64_t avx2_bits(__m256i m) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(m)));
}

template <bool utf8>
[[gnu::target("avx2"), gnu::noinline]] short_line_kinds
sort_short_line_wide(const unsigned char* p) {
  short_line_kinds kinds;
  for (unsigned k = 0; k < 64; k += 32) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
    const __m256i shifted = _mm256_sub_epi8(chunk, avx2_splat(blank));
    const __m256i plain =
        _mm256_cmpeq_epi8(_mm256_min_epu8(shifted, avx2_splat(last_printable - blank)), shifted);
    const __m256i tabs = _mm256_cmpeq_epi8(chunk, avx2_splat(tab));
    kinds.others |= avx2_bits(_mm256_or_si256(plain, tabs)) << k;
    kinds.tabs |= avx2_bits(tabs) << k;
    kinds.white |= avx2_bits(_mm256_or_si256(tabs, _mm256_cmpeq_epi8(chunk, avx2_splat(blank))))
                   << k;
    kinds.backspaces |= avx2_bits(_mm256_cmpeq_epi8(chunk, avx2_splat(backspace))) << k;
    kinds.high |= avx2_bits(chunk) << k;
    if constexpr (utf8) {
      kinds.continuations |= avx2_bits(_mm256_cmpgt_epi8(avx2_splat(0xC0), chunk)) << k;
      kinds.latin_leads |= avx2_bits(_mm256_and_si256(_mm256_cmpgt_epi8(chunk, avx2_splat(0xC2)),
                                                      _mm256_cmpgt_epi8(avx2_splat(0xCC), chunk)))
                           << k;
      kinds.ideograph_leads |=
          avx2_bits(_mm256_and_si256(_mm256_cmpgt_epi8(chunk, avx2_splat(0xE3)),
                                     _mm256_cmpgt_epi8(avx2_splat(0xEA), chunk)))
          << k;
    }
  }
  kinds.others = ~kinds.others;
  return kinds;
}

// Whether the processor has AVX2, for sort_short_line_wide.
inline bool processor_has_avx2() {
  return __builtin_cpu_supports("avx2");
}
#else
inline bool processor_has_avx2() {
  return false;
}
#endif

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
  while (i < n && p[i] == blank)
    ++i;
  return i;
}

} // namespace midline
