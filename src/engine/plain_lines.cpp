#include "engine/plain_lines.h"

#include "engine/bulk_columns.h"
#include "engine/bulk_copy.h"
#include "engine/byte_scan.h"
#include "engine/centred_writer.h"
#include "engine/column_model.h"
#include "engine/print_line.h"
#include "engine/text_units.h"
#include "engine/unicode_properties.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace midline {

namespace {

// Bytes a longer line taken in bulk may store: far enough below the line
// limit that the limit never applies, with room for the terminator.
constexpr std::size_t bulk_byte_budget = line_limit - 16;

constexpr std::size_t block = copy_block;

// Output room one line may need besides its shift: its text and terminator,
// plus the slack of the block copies.
constexpr std::size_t line_room = plain_store_room;
static_assert(line_room == line_buffer_size + 2 * block);

// A line measured from its masks stores at most a tab's blanks for each of
// its bytes: the line limit never applies to one.
static_assert((2 * block - 1) * tab_width + 1 <= line_limit);

// Tabs after the leading run that the measures of UTF-8 text take: as many as
// a line's first 128 bytes may hold.
constexpr std::size_t most_inner_tabs = 2 * block;

// One plain print line as it stands in the input buffer, measured.
struct plain_line {
  const unsigned char* start = nullptr;      // its first byte
  const unsigned char* text = nullptr;       // first byte after the leading blanks and tabs
  const unsigned char* stored_end = nullptr; // end of what trimming keeps; `start` when nothing
  const unsigned char* next = nullptr;       // first byte after the line end
  const unsigned char* line_end = nullptr;   // its LF, FF or CR LF, written back as it stands
  std::size_t lead = 0;                      // columns of the leading run
  std::size_t extent = 0;                    // measured column of its end; 0 when nothing shows
  wide_mask tabs = 0;                        // the tabs between `text` and `stored_end`
  // The blanks of each of those tabs, in order, where columns are not bytes
  // (UTF-8 text); otherwise they follow from the tabs' places.
  bool tab_blanks_known = false;
  std::uint8_t tab_blanks[most_inner_tabs];
};

// How the measures read bytes past ASCII.
struct text_mode {
  bool utf8 = false;           // well-formed characters that are no controls are text
  bool ambiguous_wide = false; // East Asian Ambiguous characters fill two columns
};

// The measures' mode under `settings`: grapheme clusters are measured by the
// reader alone, so with them the measures take ASCII lines only.
constexpr text_mode text_mode_of(const option_settings& settings) {
  return {settings.utf8 && !settings.clusters, settings.ambiguous_wide};
}

// Characters a line's first 128 bytes may hold: two bytes each at least.
constexpr std::size_t most_short_line_characters = 64;

// The characters among bytes [0, stop) of a line of UTF-8 text of up to 128
// bytes, found from the masks, and how many columns fewer than bytes they
// fill. Latin letters and ideographs fall short by one each and are only
// marked in `simple`; every other one is listed.
template <class Mask> struct character_shortfalls {
  Mask simple = 0;
  std::size_t total = 0; // of them all
  unsigned count = 0;    // listed ones
  std::uint8_t at[most_short_line_characters];
  std::int8_t shortfall[most_short_line_characters];
};

// Finds the characters that begin at the `high` bytes of the line at `p`
// that are no continuation bytes, all before `stop`. False when one is
// ill-formed or a control, or a continuation byte belongs to none (then the
// reader warns).
template <class Mask>
bool find_characters(const unsigned char* p, const utf8_line_kinds<Mask>& kinds, Mask high,
                     unsigned stop, bool ambiguous_wide, character_shortfalls<Mask>& found) {
  const Mask leads = high & ~kinds.continuations;
  // Their sequences are well-formed whenever their continuation bytes follow;
  // two bytes make one column, three make two.
  const Mask latin = ambiguous_wide ? 0 : leads & kinds.latin_leads;
  const Mask ideographs = leads & kinds.ideograph_leads;
  Mask continued = latin << 1 | ideographs << 1 | ideographs << 2;
  found.simple = latin | ideographs;
  found.total = count_bits(found.simple);
  const bool well_formed = for_each_bit(leads & ~found.simple, [&](unsigned at) {
    char32_t code = 0;
    const int length = decode_utf8(p[at], p + at + 1, stop - at - 1, code);
    if (length <= 0 || is_control_code(code))
      return false;
    continued |= bits_below<Mask>(at + static_cast<unsigned>(length)) & ~bits_below<Mask>(at + 1);
    const int short_by = length - character_columns(width_of(code), ambiguous_wide);
    found.total += static_cast<std::size_t>(short_by);
    found.at[found.count] = static_cast<std::uint8_t>(at);
    found.shortfall[found.count++] = static_cast<std::int8_t>(short_by);
    return true;
  });
  return well_formed && continued == (high & kinds.continuations);
}

// The column at byte `to` of a line's text from column `lead` at byte
// `leading`: bytes count one column each, less the characters' shortfalls,
// and the tabs in `tabs` go to their stops; the blanks of each tab go to
// `tab_blanks`.
template <class Mask>
std::size_t column_after_characters(Mask tabs, unsigned leading, unsigned to, std::size_t lead,
                                    const character_shortfalls<Mask>& found,
                                    std::uint8_t* tab_blanks) {
  std::size_t column = lead;
  unsigned at = leading;
  unsigned k = 0;
  const auto pass = [&](unsigned upto) {
    column += upto - at;
    column -= count_bits(found.simple & bits_below<Mask>(upto) & ~bits_below<Mask>(at));
    for (; k < found.count && found.at[k] < upto; ++k)
      column -= static_cast<std::size_t>(found.shortfall[k]);
  };
  for (; tabs != 0; tabs &= tabs - 1) {
    const unsigned tab_at = lowest_bit(tabs);
    pass(tab_at);
    const std::size_t blanks = tab_advance(column);
    *tab_blanks++ = static_cast<std::uint8_t>(blanks);
    column += blanks;
    at = tab_at + 1;
  }
  pass(to);
  return column;
}

// Measures, as the print-line reader would, a print line whose line end lies
// among the bytes that `kinds` sorts. It may hold backspaces too, as
// overstruck text does, but then no tab, whose column would depend on them,
// and no UTF-8 character. In UTF-8 text (`utf8`), `all_high` marks the bytes
// of 128 or more, which are then no stops.
template <bool utf8, class Mask>
[[gnu::always_inline]] inline bool
measure_sorted_line(const unsigned char* p, const unsigned char* end, const line_kinds<Mask>& kinds,
                    Mask all_high, bool ambiguous_wide, plain_line& line) {
  const Mask stops = kinds.special & ~kinds.tabs & ~kinds.backspaces & ~all_high;
  if (stops == 0)
    return false;
  const unsigned stop = lowest_bit(stops);
  const Mask in_line = bits_below<Mask>(stop);
  const Mask tabs = kinds.tabs & in_line;
  const Mask backspaces = kinds.backspaces & in_line;
  const Mask high = all_high & in_line;
  if (backspaces != 0 && (tabs != 0 || high != 0))
    return false;
  std::size_t length = 0;
  if (line_end_at(p + stop, end, length) == 0)
    return false;
  character_shortfalls<Mask> found;
  if constexpr (utf8) {
    if (high != 0 && !find_characters(p, kinds.utf8, high, stop, ambiguous_wide, found))
      return false;
  }
  line.line_end = p + stop;
  line.next = p + stop + length;
  const Mask after_lead = ~(tabs | kinds.blanks) & in_line;
  // A line of blanks and tabs is all lead.
  const unsigned leading = lowest_bit(after_lead | ~in_line);
  const Mask kept = after_lead & ~backspaces;
  const unsigned kept_end = bits_up_to_highest(kept);
  const Mask inner_tabs = tabs & ~bits_below<Mask>(leading) & bits_below<Mask>(kept_end);
  line.start = p;
  line.text = p + leading;
  line.stored_end = p + kept_end;
  line.tabs = inner_tabs;
  line.lead = lead_column(tabs & bits_below<Mask>(leading), kinds.blanks, leading);
  if (backspaces != 0) {
    line.extent = static_cast<std::size_t>(
        std::max(0, overstruck_column(backspaces, kinds.blanks, kept_end, stop)));
  } else if (!utf8 || high == 0) {
    line.extent = kept != 0 ? column_after(inner_tabs, leading, kept_end, line.lead) : 0;
  } else if (inner_tabs != 0) {
    line.extent =
        column_after_characters(inner_tabs, leading, kept_end, line.lead, found, line.tab_blanks);
    line.tab_blanks_known = true;
  } else {
    line.extent = line.lead + (kept_end - leading) - found.total;
  }
  return true;
}

// Measures a longer plain print line at `p`, as the print-line reader would:
// `lead` from the leading run, `extent` from the last non-blank once trailing
// blanks are trimmed. In UTF-8 text it steps over each character by its
// columns, one that fills none included. False when the line is not plain,
// has a tab after its leading run, or may come near the line limit.
[[gnu::noinline]] bool measure_long_line(const unsigned char* p, const unsigned char* end,
                                         plain_line& line, text_mode mode) {
  line.start = p;
  std::size_t column = 0;
  std::size_t stored = 0; // bytes the leading run stores: a tab stores its blanks
  for (; p != end && stored < bulk_byte_budget; ++p) {
    if (*p == blank) {
      column += plain_columns;
      stored += plain_bytes;
    } else if (*p == tab) {
      const std::size_t blanks = tab_advance(column);
      column += blanks;
      stored += blanks;
    } else {
      break;
    }
  }
  if (stored >= bulk_byte_budget)
    return false;
  const unsigned char* const limit =
      p + std::min(static_cast<std::size_t>(end - p), (bulk_byte_budget - stored) / plain_bytes);
  line.lead = column;
  line.text = p;
  line.stored_end = line.start; // nothing kept yet
  line.extent = 0;
  line.tabs = 0;
  line.tab_blanks_known = mode.utf8;
  std::size_t inner_tabs = 0;
  std::size_t tab_bytes = 0; // bytes the inner tabs store beyond their own
  for (;;) {
    const std::size_t n = plain_prefix(p, static_cast<std::size_t>(limit - p));
    std::size_t visible = n;
    while (visible > 0 && is_trimmed(p[visible - 1]))
      --visible;
    if (visible > 0) {
      line.stored_end = p + visible;
      line.extent = column + visible * plain_columns;
    }
    column += n * plain_columns;
    p += n;
    if (p == limit || !mode.utf8)
      break;
    if (*p == tab) {
      const auto at = static_cast<std::size_t>(p - line.start);
      const std::size_t blanks = tab_advance(column);
      tab_bytes += blanks - plain_bytes;
      if (at >= 2 * block || inner_tabs == most_inner_tabs ||
          stored + at + tab_bytes >= bulk_byte_budget)
        return false;
      line.tabs |= wide_mask{1} << at;
      line.tab_blanks[inner_tabs++] = static_cast<std::uint8_t>(blanks);
      column += blanks;
      ++p;
      continue;
    }
    if (*p < 0x80)
      break;
    char32_t code = 0;
    const int length = decode_utf8(*p, p + 1, static_cast<std::size_t>(limit - p - 1), code);
    if (length <= 0 || is_control_code(code))
      return false;
    column += static_cast<std::size_t>(character_columns(width_of(code), mode.ambiguous_wide));
    p += length;
    line.stored_end = p;
    line.extent = column;
  }
  if (p == limit)
    return false;
  std::size_t length = 0;
  if (line_end_at(p, end, length) == 0)
    return false;
  line.line_end = p;
  line.next = p + length;
  // Tabs among the trailing blanks are trimmed with them.
  const auto kept = static_cast<std::size_t>(line.stored_end - line.start);
  if (kept < 2 * block)
    line.tabs &= bits_below<wide_mask>(static_cast<unsigned>(kept));
  return true;
}

// Copies [text, kept_end) of the line at `p` to `out` with each of its
// `inner_tabs` expanded to blanks by its column, from column `lead` at
// `text`, or, where columns are not bytes, by the `known_blanks` of each in
// order; returns the end of the copy.
template <class Mask>
[[gnu::always_inline]] inline unsigned char*
copy_with_tabs(unsigned char* out, const unsigned char* p, unsigned text, unsigned kept_end,
               Mask inner_tabs, std::size_t lead, const std::uint8_t* known_blanks = nullptr) {
  unsigned at = text;
  std::size_t column = lead;
  for (; inner_tabs != 0; inner_tabs &= inner_tabs - 1) {
    const unsigned tab_at = lowest_bit(inner_tabs);
    out = copy_text(out, p + at, tab_at - at);
    column += tab_at - at;
    const std::size_t blanks = known_blanks != nullptr ? *known_blanks++ : tab_advance(column);
    out = fill_blanks(out, blanks);
    column += blanks;
    at = tab_at + 1;
  }
  return copy_text(out, p + at, kept_end - at);
}

// Copies [text, stored_end) with every tab expanded to blanks by its column.
unsigned char* copy_expanded(unsigned char* out, const plain_line& line) {
  return copy_with_tabs(out, line.start, static_cast<unsigned>(line.text - line.start),
                        static_cast<unsigned>(line.stored_end - line.start), line.tabs, line.lead,
                        line.tab_blanks_known ? line.tab_blanks : nullptr);
}

// Writes the line centred at `out`, as write_centred writes its stored form:
// the shift and the text without its lead, or, when the text has no width,
// the stored form unchanged: nothing but its end for a line of blanks, its
// lead as blanks and its text for one whose characters fill no column.
[[gnu::always_inline]] inline unsigned char*
write_plain_line(unsigned char* out, const plain_line& line, std::size_t shift) {
  if (line.stored_end != line.start) {
    out = fill_blanks(out, line.extent > line.lead ? shift : line.lead);
    out = line.tabs != 0
              ? copy_expanded(out, line)
              : copy_text(out, line.text, static_cast<std::size_t>(line.stored_end - line.text));
  }
  // Both bytes of a CR LF, or the one of an LF or FF and a byte that the next
  // line overwrites; the input buffer's slack covers the one past its end.
  std::memcpy(out, line.line_end, 2);
  return out + (line.next - line.line_end);
}

// Where a run of centring stands.
struct centring_run {
  const unsigned char* p = nullptr; // the next line
  unsigned char* to = nullptr;      // where its output goes
  std::uint64_t done = 0;           // lines centred
  // Why centre_short_lines left the next line.
  enum class stop { most, near_end, longer, no_room, not_plain } stopped = stop::most;
};

// The kinds of a short line's first 64 or 128 bytes.
template <class Mask> struct short_kinds {
  Mask others = 0;
  Mask tabs = 0;
  Mask white = 0;
  Mask backspaces = 0;
  Mask high = 0;
  utf8_line_kinds<Mask> utf8 = {};
};

inline short_kinds<std::uint64_t> narrow(const short_line_kinds& k) {
  return {k.others,     k.tabs, k.white,
          k.backspaces, k.high, {k.continuations, k.latin_leads, k.ideograph_leads}};
}

inline short_kinds<wide_mask> join(const short_line_kinds& first, const short_line_kinds& second) {
  return {joined(first.others, second.others),
          joined(first.tabs, second.tabs),
          joined(first.white, second.white),
          joined(first.backspaces, second.backspaces),
          joined(first.high, second.high),
          {joined(first.continuations, second.continuations),
           joined(first.latin_leads, second.latin_leads),
           joined(first.ideograph_leads, second.ideograph_leads)}};
}

// The measures of a short line whose first byte that is no blank, printable
// character or tab is its line end: an LF, FF or CR LF.
template <class Mask> struct short_text {
  unsigned stop = 0;      // where its line end begins
  std::size_t length = 0; // bytes of its line end
  unsigned leading = 0;   // bytes of its leading run
  unsigned kept_end = 0;  // end of what trimming keeps; 0 when it keeps nothing
  unsigned width = 0;     // bytes from `leading` to `kept_end`
  Mask lead_tabs = 0;     // the tabs of the leading run
  Mask inner_tabs = 0;    // the tabs between `leading` and `kept_end`
  Mask blanks = 0;
};

// Measures the line at `p` from the `kinds` of its first bytes, when it is
// short text; false, measuring nothing, when it is not.
template <class Mask>
[[gnu::always_inline]] inline bool
measure_short_text(const unsigned char* p, const unsigned char* end, const short_kinds<Mask>& kinds,
                   short_text<Mask>& line) {
  line.stop = lowest_bit(kinds.others);
  if (line_end_at(p + line.stop, end, line.length) == 0)
    return false;
  const Mask in_line = bits_below<Mask>(line.stop);
  const Mask tabs = kinds.tabs & in_line;
  const Mask after_lead = ~kinds.white & in_line;
  // A line of blanks and tabs is all lead, and keeps nothing.
  line.leading = lowest_bit(after_lead | ~in_line);
  line.kept_end = bits_up_to_highest(after_lead);
  line.width = line.kept_end > line.leading ? line.kept_end - line.leading : 0;
  line.lead_tabs = tabs & bits_below<Mask>(line.leading);
  line.inner_tabs = tabs & ~bits_below<Mask>(line.leading) & bits_below<Mask>(line.kept_end);
  line.blanks = kinds.white & ~kinds.tabs;
  return true;
}

// The columns of a short text's leading run.
template <class Mask> std::size_t lead_of(const short_text<Mask>& line) {
  return lead_column(line.lead_tabs, line.blanks, line.leading);
}

// The column of a short text's end, from its lead: 0 when it keeps nothing.
template <class Mask> std::size_t extent_of(const short_text<Mask>& line, std::size_t lead) {
  return line.width == 0 ? 0 : column_after(line.inner_tabs, line.leading, line.kept_end, lead);
}

// Copies the text of a short text at `p`, with its inner tabs expanded, to
// `out`; returns the end of the copy.
template <class Mask>
[[gnu::always_inline]] inline unsigned char*
copy_short_text(unsigned char* out, const unsigned char* p, const short_text<Mask>& line,
                std::size_t lead) {
  if (line.inner_tabs != 0)
    return copy_with_tabs(out, p, line.leading, line.kept_end, line.inner_tabs, lead);
  if constexpr (sizeof(Mask) == sizeof(std::uint64_t)) {
    // The text lies within the block.
    copy_one_block(out, p + line.leading);
    return out + line.width;
  } else {
    return copy_text(out, p + line.leading, line.width);
  }
}

// Centres the short line at `p` to `to`, as the print-line reader and
// write_centred would, when it is short text among the bytes `kinds` sorts
// and the output buffer, which ends at `out_end`, has room. Returns the next
// line, and moves `to` past what it wrote; null when the line is not short
// text, and `p` itself when the output buffer had no room for it.
template <class Mask>
[[gnu::always_inline]] inline const unsigned char*
centre_short_line(const unsigned char* p, const unsigned char* end, const short_kinds<Mask>& kinds,
                  unsigned char*& to, const unsigned char* out_end, const option_settings& steer) {
  short_text<Mask> line;
  if (!measure_short_text(p, end, kinds, line))
    return nullptr;
  // Without tabs after the leading run its width alone counts, whatever its lead.
  const std::size_t lead = line.inner_tabs != 0 ? lead_of(line) : 0;
  const std::size_t text_width = line.inner_tabs != 0 ? extent_of(line, lead) - lead : line.width;
  const std::size_t shift =
      text_width != 0 ? centring_shift(static_cast<std::int16_t>(text_width), steer) : 0;
  if (shift + line_room > static_cast<std::size_t>(out_end - to))
    return p;
  unsigned char* const out = copy_short_text(fill_blanks(to, shift), p, line, lead);
  // Both bytes of a CR LF, or the one of an LF or FF and a byte that the
  // next line overwrites.
  std::memcpy(out, p + line.stop, 2);
  to = out + line.length;
  return p + line.stop + line.length;
}

// Measures, as the print-line reader would, a line at `p` whose line end
// lies among the bytes `kinds` sorts, with backspaces, or UTF-8 characters
// in UTF-8 text (`mode`), as well.
template <class Mask>
[[gnu::always_inline]] inline bool
measure_other_line(const unsigned char* p, const unsigned char* end, const short_kinds<Mask>& kinds,
                   text_mode mode, plain_line& line) {
  const line_kinds<Mask> sorted{kinds.others | kinds.tabs, kinds.tabs, kinds.white & ~kinds.tabs,
                                kinds.backspaces, kinds.utf8};
  const Mask stops = kinds.others & ~kinds.backspaces & ~kinds.high;
  // A line whose first stop comes before any byte of 128 or more is
  // measured as in byte mode.
  return !mode.utf8 || (kinds.high & bits_below<Mask>(lowest_bit(stops))) == 0
             ? measure_sorted_line<false>(p, end, sorted, Mask{0}, false, line)
             : measure_sorted_line<true>(p, end, sorted, kinds.high, mode.ambiguous_wide, line);
}

// Whether a line end may lie among the bytes `kinds` sorts, in the text mode
// `mode`: a byte that stops the measure, as no backspace stops it, nor a byte
// of 128 or more in UTF-8 text.
template <class Kinds> bool has_stop(const Kinds& kinds, text_mode mode) {
  return (kinds.others & ~kinds.backspaces & ~(mode.utf8 ? kinds.high : decltype(kinds.high){0})) !=
         0;
}

// Measures, as the print-line reader would, a plain print line whose line
// end lies within the 128 bytes at `p`, 64 at a time, in the text mode
// `mode`: one near the end of the buffered bytes, which the short-line loop
// leaves, or one the output buffer had no room for.
bool measure_short_line(const unsigned char* p, const unsigned char* end, text_mode mode,
                        plain_line& line) {
  if (end - p < static_cast<std::ptrdiff_t>(block))
    return false;
  const auto sort = [mode](const unsigned char* at) {
    return mode.utf8 ? sort_short_line<true>(at) : sort_short_line<false>(at);
  };
  const short_line_kinds first = sort(p);
  if (has_stop(first, mode))
    return measure_other_line(p, end, narrow(first), mode, line);
  if (end - p < static_cast<std::ptrdiff_t>(2 * block))
    return false;
  const short_kinds<wide_mask> both = join(first, sort(p + block));
  return has_stop(both, mode) && measure_other_line(p, end, both, mode, line);
}

// Centres, as centre_short_line does, a line that measure_other_line takes:
// null when it takes none.
template <class Mask>
[[gnu::always_inline]] inline const unsigned char*
centre_other_line(const unsigned char* p, const unsigned char* end, const short_kinds<Mask>& kinds,
                  unsigned char*& to, const unsigned char* out_end, const option_settings& steer,
                  text_mode mode) {
  plain_line line;
  if (!measure_other_line(p, end, kinds, mode, line))
    return nullptr;
  const std::size_t shift =
      line.extent > line.lead
          ? centring_shift(static_cast<std::int16_t>(line.extent - line.lead), steer)
          : 0;
  if (shift + line_room > static_cast<std::size_t>(out_end - to))
    return p;
  to = write_plain_line(to, line, shift);
  return line.next;
}

// Sorts the bytes of the line at `p`, of which 128 must be readable, with
// AVX2 when `wide_vectors` asks, and hands `use` the kinds of its first 64
// bytes, or of 128 when its line end may lie past them; returns what `use`
// returns. Returns null, calling nothing and setting `longer`, when no line
// end lies within 128 bytes, in the text mode `mode`.
template <class Use>
[[gnu::always_inline]] inline const unsigned char*
with_short_kinds(const unsigned char* p, text_mode mode, bool wide_vectors, bool& longer,
                 Use&& use) {
  const auto sort = [wide_vectors, mode](const unsigned char* at) {
#if defined(__SSE2__)
    if (wide_vectors)
      return mode.utf8 ? sort_short_line_wide<true>(at) : sort_short_line_wide<false>(at);
#endif
    return mode.utf8 ? sort_short_line<true>(at) : sort_short_line<false>(at);
  };
  const short_line_kinds first = sort(p);
  if (has_stop(first, mode))
    return use(narrow(first));
  const short_kinds<wide_mask> both = join(first, sort(p + block));
  longer = !has_stop(both, mode);
  return longer ? nullptr : use(both);
}

// Centres the lines from `run.p` on, up to `most` in all, while each is
// short: it ends within the 128 bytes from its start, and those within the
// buffer before `end`; and while each is plain and the output buffer, which
// ends at `out_end`, has room. Short text, most lines of most text, takes the
// quickest way. With `wide_vectors` the bytes are sorted with AVX2. Kept out
// of line, so that its values stay in registers.
[[gnu::noinline]] void centre_short_lines(centring_run& run, const unsigned char* end,
                                          const unsigned char* out_end,
                                          const option_settings& settings, std::uint64_t most,
                                          bool wide_vectors) {
  static_assert(copy_block == block, "one block copies the text of a line within a block");
  const option_settings steer = settings;
  const text_mode mode = text_mode_of(steer);
  const unsigned char* p = run.p;
  unsigned char* to = run.to;
  std::uint64_t done = run.done;
  using stop = centring_run::stop;
  stop stopped = stop::most;
  for (; done < most; ++done) {
    if (end - p < static_cast<std::ptrdiff_t>(2 * block)) {
      stopped = stop::near_end;
      break;
    }
    bool longer = false;
    const unsigned char* const next =
        with_short_kinds(p, mode, wide_vectors, longer, [&](const auto& kinds) {
          const unsigned char* const centred = centre_short_line(p, end, kinds, to, out_end, steer);
          return centred != nullptr ? centred
                                    : centre_other_line(p, end, kinds, to, out_end, steer, mode);
        });
    if (next == nullptr || next == p) {
      stopped = longer ? stop::longer : next == p ? stop::no_room : stop::not_plain;
      break;
    }
    p = next;
  }
  run = {p, to, done, stopped};
}

// Stores a short text at `p` as read_print_line would store it.
template <class Mask>
[[gnu::always_inline]] inline const unsigned char*
store_short_text(const unsigned char* p, const short_text<Mask>& line, unsigned char* to,
                 plain_store& stored) {
  const std::size_t lead = lead_of(line);
  unsigned char* out = to;
  if (line.width != 0)
    out = copy_short_text(fill_blanks(out, lead), p, line, lead);
  // Text mode reads a CR LF as its LF.
  stored.crlf_end = p[line.stop] == carriage_return;
  *out++ = stored.crlf_end ? line_feed : p[line.stop];
  stored.length = static_cast<std::size_t>(out - to);
  stored.lead = static_cast<std::int16_t>(lead);
  stored.extent = static_cast<std::int16_t>(extent_of(line, lead));
  return p + line.stop + line.length;
}

// Stores a measured plain line as read_print_line would store it.
const unsigned char* store_measured_line(const plain_line& line, unsigned char* to,
                                         plain_store& stored) {
  unsigned char* out = to;
  if (line.stored_end != line.start) {
    out = fill_blanks(out, line.lead);
    out = line.tabs != 0
              ? copy_expanded(out, line)
              : copy_text(out, line.text, static_cast<std::size_t>(line.stored_end - line.text));
  }
  // Text mode reads a CR LF as its LF.
  stored.crlf_end = line.line_end[0] == carriage_return;
  *out++ = stored.crlf_end ? line_feed : line.line_end[0];
  stored.length = static_cast<std::size_t>(out - to);
  stored.lead = static_cast<std::int16_t>(line.lead);
  stored.extent = static_cast<std::int16_t>(line.extent);
  return line.next;
}

} // namespace

bool store_plain_line(input_stream& in, const option_settings& settings, char* to,
                      plain_store& stored, bool wide_vectors) {
  if (settings.indent_from_text || in.carried >= 0)
    return false;
  const unsigned char* const p = in.buffer + in.pos;
  const unsigned char* const end = in.buffer + in.end;
  const text_mode mode = text_mode_of(settings);
  auto* const out = reinterpret_cast<unsigned char*>(to);
  const unsigned char* next = nullptr;
  bool longer = false;
  const bool near_end = end - p < static_cast<std::ptrdiff_t>(2 * block);
  if (!near_end) {
    next = with_short_kinds(p, mode, wide_vectors, longer, [&](const auto& kinds) {
      using Mask = std::remove_cvref_t<decltype(kinds.others)>;
      short_text<Mask> text;
      if (measure_short_text(p, end, kinds, text))
        return store_short_text(p, text, out, stored);
      plain_line line;
      return measure_other_line(p, end, kinds, mode, line) ? store_measured_line(line, out, stored)
                                                           : nullptr;
    });
  }
  // A longer line, or one near the end of the buffered bytes.
  if (longer || near_end) {
    plain_line line;
    const bool short_line = near_end && measure_short_line(p, end, mode, line);
    if (short_line || measure_long_line(p, end, line, mode))
      next = store_measured_line(line, out, stored);
  }
  if (next == nullptr)
    return false;
  consume_input(in, static_cast<std::size_t>(next - p));
  return true;
}

std::uint64_t centre_plain_lines(input_stream& in, output_stream& out,
                                 const option_settings& settings, std::uint64_t most,
                                 bool wide_vectors) {
  // The lead of the next line becomes the indent: the reader must see it. A
  // carried character comes before the buffered bytes.
  if (settings.indent_from_text || output_failed(out) || in.carried >= 0)
    return 0;
  // Local copies, which the byte stores below cannot be taken to change.
  const option_settings steer = settings;
  const unsigned char* const end = in.buffer + in.end;
  const text_mode mode = text_mode_of(steer);
  centring_run run{in.buffer + in.pos, output_reserve(out, line_room), 0};
  while (run.done < most) {
    centre_short_lines(run, end, out.buffer + output_buffer_size, steer, most, wide_vectors);
    using stop = centring_run::stop;
    if (run.stopped == stop::most || run.stopped == stop::not_plain)
      break;
    // A longer line, one near the end of the buffered bytes, or one the
    // output buffer has no room for.
    plain_line line;
    const bool short_line =
        run.stopped != stop::longer && measure_short_line(run.p, end, mode, line);
    if (!short_line && !measure_long_line(run.p, end, line, mode))
      break;
    const std::size_t shift =
        line.extent > line.lead
            ? centring_shift(static_cast<std::int16_t>(line.extent - line.lead), steer)
            : 0;
    if (shift + line_room > output_buffer_size)
      break;
    if (shift + line_room > static_cast<std::size_t>(out.buffer + output_buffer_size - run.to)) {
      output_commit(out, static_cast<std::size_t>(run.to - (out.buffer + out.used)));
      run.to = output_reserve(out, shift + line_room);
      if (output_failed(out))
        break;
    }
    run.to = write_plain_line(run.to, line, shift);
    run.p = line.next;
    ++run.done;
  }
  output_commit(out, static_cast<std::size_t>(run.to - (out.buffer + out.used)));
  consume_input(in, static_cast<std::size_t>(run.p - (in.buffer + in.pos)));
  return run.done;
}

} // namespace midline
