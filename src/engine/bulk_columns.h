// Closed forms of the column model over a line's bit masks, for the bulk
// path: each gives what folding `advance`, `closing_column` and the trailing
// trim of column_model.h over the same bytes gives, without a loop per byte.
// They rely on the model's plain characters filling one column and storing
// one byte each.
#pragma once

#include "engine/byte_scan.h"
#include "engine/column_model.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace midline {

static_assert(plain_columns == 1 && plain_bytes == 1,
              "the closed forms count one column and one byte per plain character");

// A bit for each byte of a line of up to 128 bytes, bit i for byte i.
__extension__ typedef unsigned __int128 wide_mask;

// Bit operations for both widths of mask. The lowest bit of a mask with none
// is not defined; a mask with none has no bits up to its highest.
inline unsigned lowest_bit(std::uint64_t m) {
  return static_cast<unsigned>(__builtin_ctzll(m));
}

inline unsigned lowest_bit(wide_mask m) {
  const auto low = static_cast<std::uint64_t>(m);
  return low != 0 ? lowest_bit(low) : 64 + lowest_bit(static_cast<std::uint64_t>(m >> 64));
}

inline unsigned bits_up_to_highest(std::uint64_t m) {
  return 64 - static_cast<unsigned>(__builtin_clzll(m | 1)) - (m == 0);
}

inline unsigned bits_up_to_highest(wide_mask m) {
  const unsigned low = bits_up_to_highest(static_cast<std::uint64_t>(m));
  const unsigned high = bits_up_to_highest(static_cast<std::uint64_t>(m >> 64));
  return high != 0 ? 64 + high : low;
}

inline unsigned count_bits(std::uint64_t m) {
#if defined(__POPCNT__)
  return static_cast<unsigned>(__builtin_popcountll(m));
#else
  // Without the instruction the builtin is a library call: add bits in parallel.
  m -= (m >> 1) & 0x5555'5555'5555'5555ULL;
  m = (m & 0x3333'3333'3333'3333ULL) + ((m >> 2) & 0x3333'3333'3333'3333ULL);
  m = (m + (m >> 4)) & 0x0F0F'0F0F'0F0F'0F0FULL;
  return static_cast<unsigned>((m * 0x0101'0101'0101'0101ULL) >> 56);
#endif
}

inline unsigned count_bits(wide_mask m) {
  return count_bits(static_cast<std::uint64_t>(m)) +
         count_bits(static_cast<std::uint64_t>(m >> 64));
}

// The wide mask of a line's first 64 bytes' bits, `low`, and its next 64's.
inline wide_mask joined(std::uint64_t low, std::uint64_t high) {
  return wide_mask{low} | wide_mask{high} << 64;
}

// Bits [0, to) of a mask, for `to` below its width.
template <class Mask> Mask bits_below(unsigned to) {
  return (Mask{1} << to) - 1;
}

// Calls `visit` with the index of each bit set in `m`, lowest first, while it
// returns true; false when it stopped. Half by half for a wide mask, whose
// lowest bit costs more than two narrow ones' and a branch besides.
template <class Mask, class Visit> bool for_each_bit(Mask m, Visit&& visit) {
  for (auto low = static_cast<std::uint64_t>(m); low != 0; low &= low - 1)
    if (!visit(lowest_bit(low)))
      return false;
  if constexpr (sizeof(Mask) > sizeof(std::uint64_t)) {
    for (auto high = static_cast<std::uint64_t>(m >> 64); high != 0; high &= high - 1)
      if (!visit(64 + lowest_bit(high)))
        return false;
  }
  return true;
}

// Which bytes of a line's first 64 or 128 bytes of UTF-8 text are of each
// kind its fast measure needs.
template <class Mask> struct utf8_line_kinds {
  Mask continuations = 0;
  Mask latin_leads = 0;
  Mask ideograph_leads = 0;
};

// Which bytes of a line's first 64 or 128 bytes are of each kind that its
// layout depends on.
template <class Mask> struct line_kinds {
  Mask special = 0; // not a blank or printable character
  Mask tabs = 0;
  Mask blanks = 0;
  Mask backspaces = 0;
  utf8_line_kinds<Mask> utf8 = {}; // sorted for UTF-8 text only
};

// The column that `advance` reaches from `column` at byte `from` over bytes
// [from, to), all blanks and printable characters but the tabs marked in
// `tabs`: one loop step per tab, none per plain byte. `column` is not negative.
template <class Mask>
std::size_t column_after(Mask tabs, unsigned from, unsigned to, std::size_t column) {
  unsigned at = from;
  for (; tabs != 0; tabs &= tabs - 1) {
    const unsigned tab_at = lowest_bit(tabs);
    column += tab_at - at;
    column += tab_advance(column);
    at = tab_at + 1;
  }
  return column + (to - at);
}

// The column that `advance` reaches from column 0 over a leading run of
// `leading` blanks and tabs, the tabs marked in `tabs`, the blanks in
// `blanks`. From a tab stop, a tab after fewer blanks than a tab's width
// reaches the next stop, so the run ends a tab's width on per tab, plus the
// blanks after the last one; only a run of a tab's width of blanks before a
// tab needs the loop.
template <class Mask>
[[gnu::always_inline]] inline std::size_t lead_column(Mask tabs, Mask blanks, unsigned leading) {
  static_assert(tab_width == 8, "the run test below finds runs of eight blanks");
  if (tabs == 0)
    return leading;
  const unsigned last_tab_end = bits_up_to_highest(tabs);
  // Bit i set when bytes i to i + 7 are blanks.
  Mask runs = blanks & blanks >> 1;
  runs &= runs >> 2;
  runs &= runs >> 4;
  if ((runs & bits_below<Mask>(last_tab_end)) != 0) [[unlikely]]
    return column_after(tabs, 0, leading, 0);
  return tab_width * count_bits(tabs) + (leading - last_tab_end);
}

// The measured column of a segment of blanks, printable characters and BS
// (no tab) from column 0 that ends at byte `stop`, as closing it gives it: the
// larger of its end column and the high water of its BS, less the trailing
// blanks trimmed after byte `kept_end` (trimmed BS give nothing back). Before
// byte i the column is i less two for every BS before it, so the high water
// is the largest such column at a BS.
template <class Mask>
int overstruck_column(Mask backspaces, Mask blanks, unsigned kept_end, unsigned stop) {
  int high_water = 0;
  int before = 0;
  for_each_bit(backspaces, [&](unsigned at) {
    high_water = std::max(high_water, static_cast<int>(at) - 2 * before++);
    return true;
  });
  const int column = static_cast<int>(stop) - 2 * static_cast<int>(count_bits(backspaces));
  const Mask trailing = blanks & bits_below<Mask>(stop) & ~bits_below<Mask>(kept_end);
  return std::max(column, high_water) - static_cast<int>(count_bits(trailing));
}

} // namespace midline
