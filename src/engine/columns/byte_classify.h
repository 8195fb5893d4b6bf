// Classification of bytes many at a time: where the run of blanks and
// printable characters ends, and where the next line end is. An accelerator
// for finding and measuring lines: every class it tests for is a class of the
// column model, and each scan gives what a loop over `classify` gives. It
// works 16 bytes at a time, 32 with AVX2 where the processor has it, and hands
// the bytes that do not fill a vector to the loop.
#pragma once

#include "engine/columns/column_model.h"

#include <algorithm>
#include <bit>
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

// Bit i set when byte i of the 16 is not a blank.
inline unsigned outside_blanks(__m128i chunk) {
  return ~static_cast<unsigned>(
             _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(blank))))) &
         0xFFFFu;
}

// Index of the first byte of [p, p + n) that `bits` marks, or n: read in
// whole vectors, up to 15 bytes past p + n.
template <class Bits> std::size_t first_marked(const unsigned char* p, std::size_t n, Bits bits) {
  for (std::size_t i = 0; i < n; i += 16) {
    const unsigned hit = bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (hit != 0)
      return std::min(i + static_cast<std::size_t>(__builtin_ctz(hit)), n);
  }
  return n;
}

#endif

} // namespace detail

// Length of the run at the start of [p, p + n) made only of blanks and
// printable characters. With vectors it reads up to 15 bytes past p + n,
// which must be readable, as readable_past_line bytes past a line are.
// Runs inside a line are short: the narrow vectors, inline, serve them best,
// and the wide ones serve as narrow ones here.
inline std::size_t plain_prefix(const unsigned char* p, std::size_t n, vector_width w) {
#if defined(__SSE2__)
  if (w != vector_width::none)
    return detail::first_marked(p, n, detail::outside_plain);
#else
  (void)w;
#endif
  return detail::plain_prefix_bytes(p, 0, n);
}

// Length of the run of blanks at the start of [p, p + n). With vectors it
// reads as plain_prefix does.
inline std::size_t blank_prefix(const unsigned char* p, std::size_t n, vector_width w) {
#if defined(__SSE2__)
  if (w != vector_width::none)
    return detail::first_marked(p, n, detail::outside_blanks);
#else
  (void)w;
#endif
  std::size_t i = 0;
  while (i < n && p[i] == blank)
    ++i;
  return i;
}

// Where a line finder's look over [p, p + n) stops: at the first LF, FF or
// Ctrl-Z (`stop`, n for none), having told, when asked, where the first
// byte that is no blank or printable character lies (`plain`, at most `stop`).
struct line_scan {
  std::size_t stop = 0;
  std::size_t plain = 0;
};

namespace detail {

inline line_scan scan_line_bytes(const unsigned char* p, std::size_t i, std::size_t n,
                                 bool track_plain, line_scan found) {
  for (; i < n && !ends_line_or_input(p[i]); ++i)
    if (track_plain && !is_plain(p[i])) {
      found.plain = i;
      track_plain = false;
    }
  found.stop = i;
  if (track_plain)
    found.plain = i;
  return found;
}

#if defined(__SSE2__)
inline line_scan scan_line_narrow(const unsigned char* p, std::size_t i, std::size_t n,
                                  bool track_plain, line_scan found) {
  for (; i + 16 <= n; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (track_plain) {
      const unsigned outside = outside_plain(chunk);
      if (outside != 0) {
        found.plain = i + static_cast<std::size_t>(__builtin_ctz(outside));
        track_plain = false;
      }
    }
    const unsigned ends = line_ends(chunk);
    if (ends != 0) {
      found.stop = i + static_cast<std::size_t>(__builtin_ctz(ends));
      return found;
    }
  }
  return scan_line_bytes(p, i, n, track_plain, found);
}

[[gnu::target("avx2"), gnu::noinline]] inline line_scan
scan_line_wide(const unsigned char* p, std::size_t n, bool track_plain) {
  const __m256i low = _mm256_set1_epi8(static_cast<char>(blank));
  const __m256i span = _mm256_set1_epi8(static_cast<char>(last_printable - blank));
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(line_feed));
  const __m256i ff = _mm256_set1_epi8(static_cast<char>(form_feed));
  const __m256i z = _mm256_set1_epi8(static_cast<char>(ctrl_z));
  line_scan found;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    if (track_plain) {
      const __m256i shifted = _mm256_sub_epi8(chunk, low);
      const auto inside = static_cast<std::uint32_t>(
          _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(shifted, span), shifted)));
      if (inside != 0xFFFF'FFFFu) {
        found.plain = i + static_cast<std::size_t>(__builtin_ctz(~inside));
        track_plain = false;
      }
    }
    const __m256i hit =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(chunk, lf), _mm256_cmpeq_epi8(chunk, ff)),
                        _mm256_cmpeq_epi8(chunk, z));
    const auto ends = static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
    if (ends != 0) {
      found.stop = i + static_cast<std::size_t>(__builtin_ctz(ends));
      return found;
    }
  }
  return scan_line_narrow(p, i, n, track_plain, found);
}
#endif

} // namespace detail

// Looks over [p, p + n) for a line end, and for the first byte that is not
// plain when `track_plain`.
inline line_scan scan_line(const unsigned char* p, std::size_t n, vector_width w,
                           bool track_plain) {
#if defined(__SSE2__)
  if (w == vector_width::wide)
    return detail::scan_line_wide(p, n, track_plain);
  if (w == vector_width::narrow)
    return detail::scan_line_narrow(p, 0, n, track_plain, {});
#else
  (void)w;
#endif
  return detail::scan_line_bytes(p, 0, n, track_plain, {});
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

// Bytes classified at once: a stretch of this many, bit i for byte i.
inline constexpr std::size_t stretch = 64;

// The bytes of a line that the measure's fast branch classifies at most.
inline constexpr std::size_t classified_bytes = 2 * stretch;

// A bit for each byte of a line of up to classified_bytes, bit i for byte i.
__extension__ typedef unsigned __int128 line_mask;

inline line_mask join_stretches(std::uint64_t low, std::uint64_t high) {
  return line_mask{low} | line_mask{high} << stretch;
}

// Bits [0, to) of a line mask, for `to` up to classified_bytes.
inline line_mask bits_below(std::size_t to) {
  return to >= classified_bytes ? ~line_mask{0} : (line_mask{1} << to) - 1;
}

// The bit scans below take an empty mask without a test of their own
// (countr_zero and countl_zero give 64 for it): whether a line's bits fall
// in its first stretch or its second goes with its length, which a branch
// would guess.

// Index of the lowest bit set; a mask without any gives classified_bytes.
inline std::size_t lowest_bit(line_mask m) {
  const auto low = static_cast<std::uint64_t>(m);
  const auto high = static_cast<std::uint64_t>(m >> stretch);
  const auto in_low = static_cast<std::size_t>(std::countr_zero(low));
  return in_low + (low == 0 ? static_cast<std::size_t>(std::countr_zero(high)) : 0);
}

// Index past the highest bit set; 0 for a mask without any.
inline std::size_t past_highest_bit(line_mask m) {
  const auto low = static_cast<std::uint64_t>(m);
  const auto high = static_cast<std::uint64_t>(m >> stretch);
  const auto past_high = stretch - static_cast<std::size_t>(std::countl_zero(high));
  const auto past_low = stretch - static_cast<std::size_t>(std::countl_zero(low));
  return high != 0 ? stretch + past_high : past_low;
}

inline std::uint64_t bits_below_in_stretch(std::size_t to) {
  return to >= stretch ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
}

// Index of the lowest bit set; stretch for none.
inline std::size_t lowest_bit(std::uint64_t m) {
  return static_cast<std::size_t>(std::countr_zero(m));
}

// Index past the highest bit set; 0 for none.
inline std::size_t past_highest_bit(std::uint64_t m) {
  return stretch - static_cast<std::size_t>(std::countl_zero(m));
}

// Calls `f` with the index of each bit set in `m`, lowest first, each
// counted from `offset`.
template <class F> void for_each_bit(std::uint64_t m, F&& f, std::size_t offset = 0) {
  for (; m != 0; m &= m - 1)
    f(offset + lowest_bit(m));
}

// The same over a line mask, a stretch at a time: every step a scan of one
// word, not of two.
template <class F> void for_each_bit(line_mask m, F&& f) {
  for_each_bit(static_cast<std::uint64_t>(m), f);
  for_each_bit(static_cast<std::uint64_t>(m >> stretch), f, stretch);
}

inline int count_bits(std::uint64_t m) {
#if defined(__POPCNT__)
  return __builtin_popcountll(m);
#else
  // Without the instruction the builtin is a library call: add bits in parallel.
  m -= (m >> 1) & 0x5555'5555'5555'5555ULL;
  m = (m & 0x3333'3333'3333'3333ULL) + ((m >> 2) & 0x3333'3333'3333'3333ULL);
  m = (m + (m >> 4)) & 0x0F0F'0F0F'0F0F'0F0FULL;
  return static_cast<int>((m * 0x0101'0101'0101'0101ULL) >> 56);
#endif
}

inline int count_bits(line_mask m) {
  return count_bits(static_cast<std::uint64_t>(m)) +
         count_bits(static_cast<std::uint64_t>(m >> stretch));
}

// The classes of the bytes of a stretch that finding and measuring a line
// by them need.
struct stretch_classes {
  std::uint64_t plain; // blanks and printable characters
  std::uint64_t blanks;
  std::uint64_t tabs;
};

namespace detail {

// Puts the classes of a chunk that begins `at` bytes into the line among the
// classes of the line's stretches: the first chunk of a stretch sets them,
// the others add to them.
inline void put_chunk_classes(stretch_classes* k, std::size_t at, const stretch_classes& chunk) {
  stretch_classes& s = k[at / stretch];
  const std::size_t shift = at % stretch;
  const auto put = [&](std::uint64_t& to, std::uint64_t bits) {
    to = shift == 0 ? bits : to | bits << shift;
  };
  put(s.plain, chunk.plain);
  put(s.blanks, chunk.blanks);
  put(s.tabs, chunk.tabs);
}

inline std::size_t classify_line_start_bytes(const unsigned char* p, stretch_classes* k) {
  for (std::size_t i = 0; i < classified_bytes; ++i) {
    const auto bit = [&](bool is) { return is ? std::uint64_t{1} : 0; };
    const unsigned char b = p[i];
    put_chunk_classes(k, i, {bit(is_plain(b)), bit(b == blank), bit(b == tab)});
    if (ends_line_or_input(b))
      return i;
  }
  return classified_bytes;
}

#if defined(__SSE2__)
inline std::size_t classify_line_start_narrow(const unsigned char* p, stretch_classes* k) {
  const auto splat = [](unsigned c) { return _mm_set1_epi8(static_cast<char>(c)); };
  const auto bits = [](__m128i m) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)));
  };
  for (std::size_t i = 0; i < classified_bytes; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    put_chunk_classes(k, i,
                      {~outside_plain(chunk) & 0xFFFFu, bits(_mm_cmpeq_epi8(chunk, splat(blank))),
                       bits(_mm_cmpeq_epi8(chunk, splat(tab)))});
    const unsigned ends = line_ends(chunk);
    if (ends != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(ends));
  }
  return classified_bytes;
}

[[gnu::target("avx2")]] inline std::uint64_t wide_bits(__m256i m) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(m)));
}

// The bytes that the wide classification compares with, each repeated over
// a vector: read from memory, one load each, not built anew for every line.
struct alignas(32) wide_splats {
  unsigned char blank[32], span[32], tab[32], line_feed[32], form_feed[32], ctrl_z[32];
};

constexpr wide_splats make_wide_splats() {
  wide_splats s{};
  for (std::size_t i = 0; i < 32; ++i) {
    s.blank[i] = midline::blank;
    s.span[i] = last_printable - midline::blank;
    s.tab[i] = midline::tab;
    s.line_feed[i] = midline::line_feed;
    s.form_feed[i] = midline::form_feed;
    s.ctrl_z[i] = midline::ctrl_z;
  }
  return s;
}

inline constexpr wide_splats splats = make_wide_splats();

[[gnu::target("avx2")]] inline __m256i splat_of(const unsigned char (&bytes)[32]) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

// The classes of the 32 bytes at `p`. The compared bytes are read where
// they are used, as operands of the compares, which costs no instruction:
// no vector register is kept for them.
[[gnu::target("avx2")]] inline stretch_classes classify_wide_chunk(const unsigned char* p,
                                                                   const wide_splats& at) {
  const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i shifted = _mm256_sub_epi8(chunk, splat_of(at.blank));
  return {wide_bits(_mm256_cmpeq_epi8(_mm256_min_epu8(shifted, splat_of(at.span)), shifted)),
          wide_bits(_mm256_cmpeq_epi8(chunk, splat_of(at.blank))),
          wide_bits(_mm256_cmpeq_epi8(chunk, splat_of(at.tab)))};
}

// The LF, FF and Ctrl-Z among the 32 bytes at `p`.
[[gnu::target("avx2")]] inline std::uint64_t wide_line_ends(const unsigned char* p,
                                                            const wide_splats& at) {
  const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  return wide_bits(
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(chunk, splat_of(at.line_feed)),
                                      _mm256_cmpeq_epi8(chunk, splat_of(at.form_feed))),
                      _mm256_cmpeq_epi8(chunk, splat_of(at.ctrl_z))));
}

// With AVX2: made part of a caller built for AVX2 too, called by any other.
[[gnu::target("avx2")]] inline std::size_t classify_line_start_wide(const unsigned char* p,
                                                                    stretch_classes* k) {
  // Where the bytes stand is hidden from the compiler, which would build the
  // known bytes again.
  const wide_splats* at = &splats;
  asm("" : "+r"(at));
  // A stretch is classified whole before its line ends are looked for: most
  // lines end in the first, and no branch guesses in which half. The line
  // ends are compared for in the vectors too, not found from the first
  // byte that is no plain byte or tab: the next line's place then waits on
  // no load of a byte.
  for (std::size_t i = 0; i < classified_bytes; i += stretch) {
    const stretch_classes a = classify_wide_chunk(p + i, *at);
    const stretch_classes b = classify_wide_chunk(p + i + 32, *at);
    stretch_classes& s = k[i / stretch];
    s = {a.plain | b.plain << 32, a.blanks | b.blanks << 32, a.tabs | b.tabs << 32};
    const std::uint64_t ends = wide_line_ends(p + i, *at) | wide_line_ends(p + i + 32, *at) << 32;
    if (ends != 0)
      return i + lowest_bit(ends);
  }
  return classified_bytes;
}
#endif

} // namespace detail

// Classifies the bytes at `p` into the classes of two stretches `k`, from
// the first on, up to the first LF, FF or Ctrl-Z, whose index it returns;
// classified_bytes when the first classified_bytes hold none. The classes of
// the bytes past it are not to be relied on: some may be left as they were.
// All classified_bytes bytes at `p` must be readable.
inline std::size_t classify_line_start(const unsigned char* p, vector_width w, stretch_classes* k) {
#if defined(__SSE2__)
  if (w == vector_width::wide)
    return detail::classify_line_start_wide(p, k);
  if (w == vector_width::narrow)
    return detail::classify_line_start_narrow(p, k);
#else
  (void)w;
#endif
  return detail::classify_line_start_bytes(p, k);
}

// The classes of a stretch that only a line of other bytes than blanks,
// printable characters and tabs needs: taken for such a line alone, so that
// the classification of every line is the smaller.
struct uncommon_classes {
  std::uint64_t backspaces = 0;
  std::uint64_t high = 0; // 128 or more
};

#if defined(__SSE2__)
namespace detail {
[[gnu::target("avx2")]] inline uncommon_classes
classify_uncommon_stretch_wide(const unsigned char* p) {
  uncommon_classes k;
  for (unsigned i = 0; i < stretch; i += 32) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    k.backspaces |=
        wide_bits(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8(static_cast<char>(backspace)))) << i;
    k.high |= wide_bits(chunk) << i;
  }
  return k;
}
} // namespace detail
#endif

// Classifies the `stretch` bytes at `p`, all of which must be readable, by
// vectors of width `w` (as wide as narrow ones when none are asked for).
inline uncommon_classes classify_uncommon_stretch(const unsigned char* p, vector_width w) {
  uncommon_classes k;
#if defined(__SSE2__)
  if (w == vector_width::wide)
    return detail::classify_uncommon_stretch_wide(p);
  for (unsigned i = 0; i < stretch; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto bits = [](__m128i m) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)));
    };
    k.backspaces |= bits(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(backspace)))) << i;
    k.high |= bits(chunk) << i;
  }
#else
  (void)w;
  for (unsigned i = 0; i < stretch; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    k.backspaces |= p[i] == backspace ? bit : 0;
    k.high |= p[i] >= 0x80 ? bit : 0;
  }
#endif
  return k;
}

} // namespace midline
