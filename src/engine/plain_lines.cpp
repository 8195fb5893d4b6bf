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

// One plain print line as it stands in the input buffer, measured.
struct plain_line {
  const unsigned char* text = nullptr;        // first byte after the leading blanks and tabs
  const unsigned char* visible_end = nullptr; // just past the last non-blank; `text` when none
  const unsigned char* next = nullptr;        // first byte after the line end
  int terminator = 0;                         // LF or FF
  std::size_t lead = 0;                       // columns of the leading run
  std::size_t extent = 0;                     // column after the last non-blank; 0 when none
  bool tabbed = false;                        // a tab stands between `text` and `visible_end`
};

// The column reached from `column` at byte `from` over bytes [from, to), all
// blanks and printable characters but the tabs marked in `tabs`.
std::size_t column_after(std::uint64_t tabs, unsigned from, unsigned to, std::size_t column) {
  unsigned at = from;
  for (; tabs != 0; tabs &= tabs - 1) {
    const auto tab = static_cast<unsigned>(__builtin_ctzll(tabs));
    column += tab - at;
    column += 8 - column % 8;
    at = tab + 1;
  }
  return column + (to - at);
}

// Bits [from, to) of a 64-bit mask, for 0 <= from <= to < 64.
std::uint64_t bits_between(unsigned from, unsigned to) {
  return ((std::uint64_t{1} << to) - 1) & ~((std::uint64_t{1} << from) - 1);
}

// Measures, like measure_plain_line below, a plain print line whose line end
// lies within the 64 bytes at `p`, from a bit mask of each kind of byte there.
bool measure_short_line(const unsigned char* p, const unsigned char* end, plain_line& line) {
  if (end - p < static_cast<std::ptrdiff_t>(block))
    return false;
  const byte_kinds kinds = sort_64_bytes(p);
  const std::uint64_t stops = kinds.special & ~kinds.tabs;
  if (stops == 0)
    return false;
  const auto stop = static_cast<unsigned>(__builtin_ctzll(stops));
  std::size_t length = 0;
  line.terminator = line_end_at(p + stop, end, length);
  if (line.terminator == 0)
    return false;
  line.next = p + stop + length;
  const std::uint64_t visible = ~(kinds.tabs | kinds.blanks) & bits_between(0, stop);
  const auto leading = visible != 0 ? static_cast<unsigned>(__builtin_ctzll(visible)) : stop;
  line.text = p + leading;
  line.lead = column_after(kinds.tabs & bits_between(0, leading), 0, leading, 0);
  if (visible == 0) {
    line.visible_end = line.text;
    line.extent = 0;
    line.tabbed = false;
    return true;
  }
  const auto visible_end = 64 - static_cast<unsigned>(__builtin_clzll(visible));
  const std::uint64_t tabs = kinds.tabs & bits_between(leading, visible_end);
  line.visible_end = p + visible_end;
  line.tabbed = tabs != 0;
  line.extent = column_after(tabs, leading, visible_end, line.lead);
  return true;
}

// Measures the plain print line at `p`, as the print-line reader would: `lead`
// from the leading run, `extent` from the last non-blank once trailing blanks
// and tabs are trimmed. False when the line is not plain.
bool measure_plain_line(const unsigned char* p, const unsigned char* end, plain_line& line) {
  std::size_t column = 0;
  for (; p != end; ++p) {
    if (*p == ' ')
      ++column;
    else if (*p == '\t')
      column += 8 - column % 8;
    else
      break;
  }
  if (column > column_bound)
    return false;
  line.lead = column;
  line.text = p;
  line.visible_end = p;
  line.extent = 0;
  line.tabbed = false;
  bool tab_seen = false;
  for (;;) {
    const std::size_t limit = std::min(static_cast<std::size_t>(end - p), column_bound - column);
    const std::size_t n = plain_prefix(p, limit);
    std::size_t visible = n;
    while (visible > 0 && p[visible - 1] == ' ')
      --visible;
    if (visible > 0) {
      line.visible_end = p + visible;
      line.extent = column + visible;
      line.tabbed = tab_seen;
    }
    column += n;
    p += n;
    if (n == limit)
      return false;
    if (*p != '\t')
      break;
    column += 8 - column % 8;
    tab_seen = true;
    ++p;
  }
  std::size_t length = 0;
  line.terminator = line_end_at(p, end, length);
  line.next = p + length;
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

// Copies [text, visible_end) with every tab expanded to blanks by its column.
unsigned char* copy_expanded(unsigned char* out, const plain_line& line) {
  const unsigned char* p = line.text;
  std::size_t column = line.lead;
  while (p != line.visible_end) {
    const std::size_t n = plain_prefix(p, static_cast<std::size_t>(line.visible_end - p));
    out = copy_text(out, p, n);
    column += n;
    p += n;
    if (p == line.visible_end)
      break;
    const std::size_t blanks = 8 - column % 8;
    out = fill_blanks(out, blanks);
    column += blanks;
    ++p;
  }
  return out;
}

// Writes the line centred at `out`, as write_centred writes its stored form:
// the shift and the text without its lead, or the terminator alone when
// nothing is visible.
unsigned char* write_plain_line(unsigned char* out, const plain_line& line, std::size_t shift) {
  if (line.extent > 0) {
    out = fill_blanks(out, shift);
    out = line.tabbed
              ? copy_expanded(out, line)
              : copy_text(out, line.text, static_cast<std::size_t>(line.visible_end - line.text));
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
    if (!measure_short_line(p, end, line) && !measure_plain_line(p, end, line))
      break;
    const std::size_t shift =
        line.extent > 0 ? centring_shift(static_cast<std::int16_t>(line.extent - line.lead)) : 0;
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
