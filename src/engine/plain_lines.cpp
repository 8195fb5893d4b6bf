#include "engine/plain_lines.h"

#include "driver/settings.h"
#include "engine/byte_scan.h"
#include "engine/centred_writer.h"
#include "engine/engine_state.h"
#include "engine/text_input.h"
#include "engine/text_output.h"

#include <algorithm>
#include <cstring>

namespace midline {

namespace {

// Columns a plain line may reach: far enough below the line limit that the
// limit never applies, with room for a tab's blanks and the terminator.
constexpr std::size_t column_bound = line_limit - 16;

// Bytes moved at once by the copies below; they may write (and read) up to a
// block past what they are asked for.
constexpr std::size_t chunk = 16;
constexpr std::size_t block = 64;

// Output room one line may need besides its shift: its text and terminator,
// plus the slack of the block copies.
constexpr std::size_t line_room = line_buffer_size + 2 * block;

// A bit for each byte of a line of up to 128 bytes, bit i for byte i.
__extension__ typedef unsigned __int128 wide_mask;

// One plain print line as it stands in the input buffer, measured.
struct plain_line {
  const unsigned char* start = nullptr;      // its first byte
  const unsigned char* text = nullptr;       // first byte after the leading blanks and tabs
  const unsigned char* stored_end = nullptr; // end of what trimming keeps; `start` when nothing
  const unsigned char* next = nullptr;       // first byte after the line end
  int terminator = 0;                        // LF or FF
  std::size_t lead = 0;                      // columns of the leading run
  std::size_t extent = 0;                    // measured column of its end; 0 when nothing shows
  wide_mask tabs = 0;                        // the tabs between `text` and `stored_end`
};

// Bit operations for both widths of mask.
unsigned lowest_bit(std::uint64_t m) {
  return static_cast<unsigned>(__builtin_ctzll(m));
}

unsigned lowest_bit(wide_mask m) {
  const auto low = static_cast<std::uint64_t>(m);
  return low != 0 ? lowest_bit(low) : 64 + lowest_bit(static_cast<std::uint64_t>(m >> 64));
}

unsigned bits_up_to_highest(std::uint64_t m) {
  return 64 - static_cast<unsigned>(__builtin_clzll(m));
}

unsigned bits_up_to_highest(wide_mask m) {
  const auto high = static_cast<std::uint64_t>(m >> 64);
  return high != 0 ? 64 + bits_up_to_highest(high)
                   : bits_up_to_highest(static_cast<std::uint64_t>(m));
}

unsigned count_bits(std::uint64_t m) {
  return static_cast<unsigned>(__builtin_popcountll(m));
}

unsigned count_bits(wide_mask m) {
  return count_bits(static_cast<std::uint64_t>(m)) +
         count_bits(static_cast<std::uint64_t>(m >> 64));
}

// Bits [0, to) of a mask, for `to` below its width.
template <class Mask> Mask bits_below(unsigned to) {
  return (Mask{1} << to) - 1;
}

// Which bytes of a line's first 64 or 128 bytes are of each kind that its
// layout depends on.
template <class Mask> struct line_kinds {
  Mask special = 0; // not a blank or printable character
  Mask tabs = 0;
  Mask blanks = 0;
  Mask backspaces = 0;
};

line_kinds<std::uint64_t> line_kinds_of(const byte_kinds& k) {
  return {k.special, k.tabs, k.blanks, k.backspaces};
}

line_kinds<wide_mask> line_kinds_of(const byte_kinds& first, const byte_kinds& second) {
  const auto join = [](std::uint64_t low, std::uint64_t high) {
    return wide_mask{low} | wide_mask{high} << 64;
  };
  return {join(first.special, second.special), join(first.tabs, second.tabs),
          join(first.blanks, second.blanks), join(first.backspaces, second.backspaces)};
}

// The column reached from `column` at byte `from` over bytes [from, to), all
// blanks and printable characters but the tabs marked in `tabs`.
template <class Mask>
std::size_t column_after(Mask tabs, unsigned from, unsigned to, std::size_t column) {
  unsigned at = from;
  for (; tabs != 0; tabs &= tabs - 1) {
    const unsigned tab = lowest_bit(tabs);
    column += tab - at;
    column += 8 - column % 8;
    at = tab + 1;
  }
  return column + (to - at);
}

// The measured column of a line of blanks, printable characters and BS (no
// tab) that ends at byte `stop`, as closing its segment gives it: the larger
// of its end column and the highest column a BS moved back from, less the
// trailing blanks trimmed after byte `kept_end`. Before byte i the column is i
// less two for every BS before it.
template <class Mask>
int overstruck_column(Mask backspaces, Mask blanks, unsigned kept_end, unsigned stop) {
  int high_water = 0;
  int before = 0;
  for (Mask rest = backspaces; rest != 0; rest &= rest - 1, ++before)
    high_water = std::max(high_water, static_cast<int>(lowest_bit(rest)) - 2 * before);
  const int column = static_cast<int>(stop) - 2 * static_cast<int>(count_bits(backspaces));
  const Mask trailing = blanks & bits_below<Mask>(stop) & ~bits_below<Mask>(kept_end);
  return std::max(column, high_water) - static_cast<int>(count_bits(trailing));
}

// Measures, as the print-line reader would, a print line whose line end lies
// among the bytes that `kinds` sorts. It may hold backspaces too, as
// overstruck text does, but then no tab, whose column would depend on them.
template <class Mask>
bool measure_sorted_line(const unsigned char* p, const unsigned char* end,
                         const line_kinds<Mask>& kinds, plain_line& line) {
  const Mask stops = kinds.special & ~kinds.tabs & ~kinds.backspaces;
  if (stops == 0)
    return false;
  const unsigned stop = lowest_bit(stops);
  const Mask in_line = bits_below<Mask>(stop);
  const Mask tabs = kinds.tabs & in_line;
  const Mask backspaces = kinds.backspaces & in_line;
  if (tabs != 0 && backspaces != 0)
    return false;
  std::size_t length = 0;
  line.terminator = line_end_at(p + stop, end, length);
  if (line.terminator == 0)
    return false;
  line.next = p + stop + length;
  const Mask after_lead = ~(tabs | kinds.blanks) & in_line;
  const unsigned leading = after_lead != 0 ? lowest_bit(after_lead) : stop;
  const Mask kept = after_lead & ~backspaces;
  const unsigned kept_end = kept != 0 ? bits_up_to_highest(kept) : 0;
  const Mask inner_tabs = tabs & ~bits_below<Mask>(leading) & bits_below<Mask>(kept_end);
  line.start = p;
  line.text = p + leading;
  line.stored_end = p + kept_end;
  line.tabs = inner_tabs;
  line.lead = column_after(tabs & bits_below<Mask>(leading), 0, leading, 0);
  if (backspaces != 0)
    line.extent = static_cast<std::size_t>(
        std::max(0, overstruck_column(backspaces, kinds.blanks, kept_end, stop)));
  else
    line.extent = kept != 0 ? column_after(inner_tabs, leading, kept_end, line.lead) : 0;
  return true;
}

// Measures a print line whose line end lies within the 128 bytes at `p`, 64
// at a time, from a bit mask of each kind of byte there.
bool measure_short_line(const unsigned char* p, const unsigned char* end, plain_line& line) {
  if (end - p < static_cast<std::ptrdiff_t>(block))
    return false;
  const byte_kinds first = sort_64_bytes(p);
  if ((first.special & ~first.tabs & ~first.backspaces) != 0)
    return measure_sorted_line(p, end, line_kinds_of(first), line);
  if (end - p < static_cast<std::ptrdiff_t>(2 * block))
    return false;
  return measure_sorted_line(p, end, line_kinds_of(first, sort_64_bytes(p + block)), line);
}

// Measures a longer plain print line at `p`, as the print-line reader would:
// `lead` from the leading run, `extent` from the last non-blank once trailing
// blanks are trimmed. False when the line is not plain, or has a tab after
// its leading run.
bool measure_long_line(const unsigned char* p, const unsigned char* end, plain_line& line) {
  line.start = p;
  std::size_t column = 0;
  for (; p != end; ++p) {
    if (*p == ' ')
      ++column;
    else if (*p == '\t')
      column += 8 - column % 8;
    else
      break;
  }
  const std::size_t limit = std::min(static_cast<std::size_t>(end - p), column_bound - column);
  if (column > column_bound || limit == 0)
    return false;
  const std::size_t n = plain_prefix(p, limit);
  std::size_t visible = n;
  while (visible > 0 && p[visible - 1] == ' ')
    --visible;
  line.lead = column;
  line.text = p;
  line.stored_end = visible > 0 ? p + visible : line.start;
  line.extent = visible > 0 ? column + visible : 0;
  line.tabs = 0;
  if (n == limit)
    return false;
  std::size_t length = 0;
  line.terminator = line_end_at(p + n, end, length);
  line.next = p + n + length;
  return line.terminator != 0;
}

// Both copies move a whole block when that covers the run, so that a short
// run costs no loop.
unsigned char* fill_blanks(unsigned char* out, std::size_t n) {
  static constexpr unsigned char blanks[block] = {
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::memcpy(out, blanks, block);
  for (std::size_t i = block; i < n; i += chunk)
    std::memcpy(out + i, blanks, chunk);
  return out + n;
}

unsigned char* copy_text(unsigned char* out, const unsigned char* text, std::size_t n) {
  std::memcpy(out, text, block);
  for (std::size_t i = block; i < n; i += chunk)
    std::memcpy(out + i, text + i, chunk);
  return out + n;
}

// Copies [text, stored_end) with every tab expanded to blanks by its column.
unsigned char* copy_expanded(unsigned char* out, const plain_line& line) {
  auto at = static_cast<unsigned>(line.text - line.start);
  std::size_t column = line.lead;
  for (wide_mask tabs = line.tabs; tabs != 0; tabs &= tabs - 1) {
    const unsigned tab = lowest_bit(tabs);
    out = copy_text(out, line.start + at, tab - at);
    column += tab - at;
    const std::size_t blanks = 8 - column % 8;
    out = fill_blanks(out, blanks);
    column += blanks;
    at = tab + 1;
  }
  return copy_text(out, line.start + at,
                   static_cast<std::size_t>(line.stored_end - line.start) - at);
}

// Writes the line centred at `out`, as write_centred writes its stored form:
// the shift and the text without its lead, or, when the text has no width,
// the stored form unchanged (a line of blanks stores nothing but its end).
unsigned char* write_plain_line(unsigned char* out, const plain_line& line, std::size_t shift) {
  if (line.extent > line.lead) {
    out = fill_blanks(out, shift);
    out = line.tabs != 0
              ? copy_expanded(out, line)
              : copy_text(out, line.text, static_cast<std::size_t>(line.stored_end - line.text));
  } else {
    out = copy_text(out, line.start, static_cast<std::size_t>(line.stored_end - line.start));
  }
  *out++ = static_cast<unsigned char>(line.terminator);
  return out;
}

bool plain_lines_may_start() {
  return !settings.indent_from_text && !output.unbuffered && !output_failed() &&
         input.carried < 0 && !engine.print_line_eof_pending;
}

} // namespace

std::uint64_t centre_plain_lines(std::uint64_t most) {
  if (!plain_lines_may_start())
    return 0;
  const unsigned char* p = input.buffer + input.pos;
  const unsigned char* const end = input.buffer + input.end;
  std::uint64_t done = 0;
  for (; done < most; ++done) {
    plain_line line;
    if (!measure_short_line(p, end, line) && !measure_long_line(p, end, line))
      break;
    const std::size_t shift =
        line.extent > line.lead ? centring_shift(static_cast<std::int16_t>(line.extent - line.lead))
                                : 0;
    if (shift + line_room > output_buffer_size)
      break;
    unsigned char* const out = output_reserve(shift + line_room);
    if (output_failed())
      break;
    output_commit(static_cast<std::size_t>(write_plain_line(out, line, shift) - out));
    p = line.next;
  }
  consume_input(static_cast<std::size_t>(p - (input.buffer + input.pos)));
  return done;
}

} // namespace midline
