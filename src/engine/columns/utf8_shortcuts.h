// The UTF-8 characters whose columns the measure's fast branch takes from
// their first byte alone, without decoding them: named here once, and
// checked against the width table when the program is built.
#pragma once

#include "engine/columns/byte_classify.h"
#include "engine/columns/column_model.h"
#include "engine/columns/unicode_properties.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace midline {

// Two-byte characters U+00C0 to U+02FF (Latin letters): one column each,
// where East Asian Ambiguous characters fill one.
inline constexpr unsigned char latin_first = 0xC3;
inline constexpr unsigned char latin_last = 0xCB;
inline constexpr char32_t latin_from = 0xC0;
inline constexpr char32_t latin_to = 0x2FF;

// Three-byte characters U+4000 to U+9FFF (CJK ideographs): two columns each.
inline constexpr unsigned char ideograph_first = 0xE4;
inline constexpr unsigned char ideograph_last = 0xE9;
inline constexpr char32_t ideograph_from = 0x4000;
inline constexpr char32_t ideograph_to = 0x9FFF;

namespace detail {
constexpr bool all_fill(char32_t from, char32_t to, std::int32_t columns) {
  for (char32_t c = from; c <= to; ++c)
    if (character_columns(width_of(c), false) != columns)
      return false;
  return true;
}
} // namespace detail

static_assert(latin_first == (0xC0 | (latin_from >> 6)) && latin_last == (0xC0 | (latin_to >> 6)));
static_assert(ideograph_first == (0xE0 | (ideograph_from >> 12)) &&
              ideograph_last == (0xE0 | (ideograph_to >> 12)));
static_assert(detail::all_fill(latin_from, latin_to, 1));
static_assert(detail::all_fill(ideograph_from, ideograph_to, 2));

// Three-byte characters in rows of 64 whose columns a table gives by their
// last byte, worked out from the width table when the program is built: CJK
// punctuation and kana (U+3000 to U+30FF) and fullwidth forms (U+FF00 to
// U+FF7F). None of them is East Asian Ambiguous, and none a control.
inline constexpr std::size_t shortcut_rows = 6;

namespace detail {
// The first code point of row `row`.
constexpr char32_t row_start(std::size_t row) {
  return row < 4 ? 0x3000 + 64 * static_cast<char32_t>(row)
                 : 0xFF00 + 64 * (static_cast<char32_t>(row) - 4);
}

struct row_table {
  std::uint8_t columns[shortcut_rows][64];
};

constexpr row_table make_row_table(bool ambiguous_wide) {
  row_table t{};
  for (std::size_t row = 0; row < shortcut_rows; ++row)
    for (char32_t c = 0; c < 64; ++c)
      t.columns[row][c] = static_cast<std::uint8_t>(
          character_columns(width_of(row_start(row) + c), ambiguous_wide));
  return t;
}

constexpr bool same_rows(const row_table& a, const row_table& b) {
  for (std::size_t row = 0; row < shortcut_rows; ++row)
    for (std::size_t c = 0; c < 64; ++c)
      if (a.columns[row][c] != b.columns[row][c])
        return false;
  return true;
}
} // namespace detail

inline constexpr detail::row_table row_columns = detail::make_row_table(false);
static_assert(detail::same_rows(row_columns, detail::make_row_table(true)));

namespace detail {
constexpr std::size_t row_of_prefix(unsigned char first, unsigned char second) {
  if (first == 0xE3 && second >= 0x80 && second <= 0x83)
    return second - 0x80u;
  if (first == 0xEF && (second == 0xBC || second == 0xBD))
    return 4 + (second - 0xBCu);
  return shortcut_rows;
}

// The row of each first byte from 0xC0 and continuation byte, both by their
// low six bits: kana and fullwidth forms mix in a line, and a table reads
// them without branches.
struct prefix_rows {
  std::uint8_t row[64][64];
};

constexpr prefix_rows make_prefix_rows() {
  prefix_rows t{};
  for (unsigned first = 0; first < 64; ++first)
    for (unsigned second = 0; second < 64; ++second)
      t.row[first][second] = static_cast<std::uint8_t>(row_of_prefix(
          static_cast<unsigned char>(0xC0 | first), static_cast<unsigned char>(0x80 | second)));
  return t;
}
} // namespace detail

inline constexpr detail::prefix_rows prefix_rows = detail::make_prefix_rows();

// The row of the three-byte character whose first two bytes are `first`, a
// first byte, and `second`, or shortcut_rows when it lies in none. A second
// byte that is no continuation byte may give a row: the caller checks it.
constexpr std::size_t shortcut_row(unsigned char first, unsigned char second) {
  return prefix_rows.row[first & 0x3F][second & 0x3F];
}

// Which bytes of a stretch are continuation bytes and the first bytes of the
// two ranges above.
struct utf8_stretch_classes {
  std::uint64_t continuations = 0;
  std::uint64_t latin_leads = 0;
  std::uint64_t ideograph_leads = 0;
};

#if defined(__SSE2__)
namespace detail {
[[gnu::target("avx2")]] inline std::uint64_t wide_utf8_bits(__m256i m) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(m)));
}

// Bytes from `from` to `to`, by signed compares: the high bytes are
// negative, in their order.
[[gnu::target("avx2")]] inline std::uint64_t wide_bytes_between(__m256i chunk, unsigned from,
                                                                unsigned to) {
  return wide_utf8_bits(
      _mm256_and_si256(_mm256_cmpgt_epi8(chunk, _mm256_set1_epi8(static_cast<char>(from - 1))),
                       _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(to + 1)), chunk)));
}

// With AVX2: made part of a caller built for AVX2 too, called by any other.
[[gnu::target("avx2")]] inline utf8_stretch_classes
classify_utf8_stretch_wide(const unsigned char* p) {
  utf8_stretch_classes k;
  for (unsigned i = 0; i < stretch; i += 32) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    k.continuations |=
        wide_utf8_bits(_mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xC0)), chunk)) << i;
    k.latin_leads |= wide_bytes_between(chunk, latin_first, latin_last) << i;
    k.ideograph_leads |= wide_bytes_between(chunk, ideograph_first, ideograph_last) << i;
  }
  return k;
}
} // namespace detail
#endif

// Classifies the `stretch` bytes at `p`, all of which must be readable, by
// vectors of width `w` (as wide as narrow ones when none are asked for).
inline utf8_stretch_classes classify_utf8_stretch(const unsigned char* p, vector_width w) {
  utf8_stretch_classes k;
#if defined(__SSE2__)
  if (w == vector_width::wide)
    return detail::classify_utf8_stretch_wide(p);
  const auto splat = [](unsigned c) { return _mm_set1_epi8(static_cast<char>(c)); };
  const auto bits = [](__m128i m) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)));
  };
  for (unsigned i = 0; i < stretch; i += 16) {
    // As signed bytes the high bytes are negative, in their order.
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto between = [&](unsigned from, unsigned to) {
      return bits(_mm_and_si128(_mm_cmpgt_epi8(chunk, splat(from - 1)),
                                _mm_cmplt_epi8(chunk, splat(to + 1))));
    };
    k.continuations |= bits(_mm_cmplt_epi8(chunk, splat(0xC0))) << i;
    k.latin_leads |= between(latin_first, latin_last) << i;
    k.ideograph_leads |= between(ideograph_first, ideograph_last) << i;
  }
#else
  (void)w;
  for (unsigned i = 0; i < stretch; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    k.continuations |= is_continuation(p[i]) ? bit : 0;
    k.latin_leads |= p[i] >= latin_first && p[i] <= latin_last ? bit : 0;
    k.ideograph_leads |= p[i] >= ideograph_first && p[i] <= ideograph_last ? bit : 0;
  }
#endif
  return k;
}

} // namespace midline
