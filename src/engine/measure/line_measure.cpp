#include "engine/measure/line_measure.h"

#include "engine/columns/utf8_shortcuts.h"
#include "engine/measure/segment_walk.h"

#include <algorithm>
#include <climits>

namespace midline {

namespace {

// Bits [0, to) of a mask of either width, for `to` up to its width.
template <class Mask> Mask bits_under(std::size_t to) {
  if constexpr (sizeof(Mask) == sizeof(std::uint64_t))
    return bits_below_in_stretch(to);
  else
    return bits_below(to);
}

// How the characters of a line's UTF-8 text fall short of one column a
// byte, by masks: before byte i the text fills i columns, less one for each
// continuation byte, plus one for each character of two columns, less one
// for each of none (counted at their first bytes).
template <class Mask> struct shortfalls {
  Mask continuations = 0;
  Mask wide = 0;
  Mask zero = 0;
};

template <class Mask>
std::int32_t columns_between(const shortfalls<Mask>& f, std::size_t from, std::size_t to) {
  const Mask span = bits_under<Mask>(to) & ~bits_under<Mask>(from);
  std::int32_t columns =
      static_cast<std::int32_t>(to - from) * plain_columns - count_bits(f.continuations & span);
  // Most text has characters of one column only: no more counts then.
  if (f.wide != 0)
    columns += count_bits(f.wide & span);
  if (f.zero != 0)
    columns -= count_bits(f.zero & span);
  return columns;
}

// Columns of the bytes [a, b) of blanks and printable characters. A columns
// type whose columns depend on more than the bytes' count also tells them,
// more cheaply, by `holding_all` when [a, b) holds all the line's bytes of
// other kinds.
struct byte_columns {
  static constexpr bool by_count = true;
  std::int32_t operator()(std::size_t a, std::size_t b) const {
    return static_cast<std::int32_t>(b - a) * plain_columns;
  }
};

// Columns of the bytes [a, b) of a line's UTF-8 text.
template <class Mask> struct utf8_columns {
  static constexpr bool by_count = false;
  const shortfalls<Mask>& f;
  std::int32_t operator()(std::size_t a, std::size_t b) const { return columns_between(f, a, b); }
  // No shortfall lies outside [a, b): none needs a span.
  std::int32_t holding_all(std::size_t a, std::size_t b) const {
    std::int32_t columns =
        static_cast<std::int32_t>(b - a) * plain_columns - count_bits(f.continuations);
    if (f.wide != 0)
      columns += count_bits(f.wide);
    if (f.zero != 0)
      columns -= count_bits(f.zero);
    return columns;
  }
};

// The blanks that a line's inner tabs become, 4 bits a tab from the lowest,
// for as many as tab_blank_bits holds.
struct tab_record {
  std::uint64_t blanks = 0;
  std::size_t count = 0;
};

inline constexpr std::size_t tab_blank_bits = 4;
inline constexpr std::size_t most_recorded_tabs = 64 / tab_blank_bits;
static_assert(tab_width < 1 << tab_blank_bits);

// The column that the column model reaches from `column` at byte `from` over
// bytes [from, to) of text that fills `columns(a, b)` between tabs, and the
// tabs in `tabs`, whose blanks go to `record` when there is one.
template <class Mask, class Columns>
std::int32_t column_over(Mask tabs, std::size_t from, std::size_t to, std::int32_t column,
                         const Columns& columns, tab_record* record = nullptr) {
  tabs &= bits_under<Mask>(to) & ~bits_under<Mask>(from);
  for (; tabs != 0; tabs &= tabs - 1) {
    const std::size_t at = lowest_bit(tabs);
    column += columns(from, at);
    // Columns here are never negative: unsigned, the remainder is cheaper.
    const std::uint32_t blanks = tab_advance(static_cast<std::uint32_t>(column));
    column += static_cast<std::int32_t>(blanks);
    if (record != nullptr) {
      if (record->count < most_recorded_tabs)
        record->blanks |= std::uint64_t{blanks} << (tab_blank_bits * record->count);
      ++record->count;
    }
    from = at + 1;
  }
  return column + columns(from, to);
}

// The column at `text_start`, the end of a leading run of blanks and tabs
// from column 0, as column_over reaches it. After a tab the column is a
// multiple of tab_width; when fewer than tab_width blanks come before the
// last tab, each tab ends tab_width columns after the one before, and the
// column comes from the count of the tabs and where the last ends, with no
// walk over them to guess the length of.
template <class Mask> std::int32_t leading_column(Mask tabs, std::size_t text_start) {
  const Mask in_run = tabs & bits_under<Mask>(text_start);
  const std::size_t past_last_tab = past_highest_bit(in_run);
  const auto tab_count = static_cast<std::size_t>(count_bits(in_run));
  if (past_last_tab - tab_count >= static_cast<std::size_t>(tab_width))
    return column_over(tabs, 0, text_start, 0, byte_columns{});
  return static_cast<std::int32_t>(tab_width * tab_count + (text_start - past_last_tab));
}

// In text without tabs, of a column a byte, before byte i the column is i
// less two for each BS before it: each byte moves one column on, and each
// BS one back. A BS's high water is the column it stepped back from.
static_assert(plain_columns == 1);

// The highest column that a BS at `backspaces` stepped back from, and at
// least 0: one BS at a time.
template <class Mask> std::int32_t backspace_high_water(Mask backspaces) {
  std::int32_t high_water = 0;
  std::int32_t before = 0;
  for (Mask b = backspaces; b != 0; b &= b - 1, ++before)
    high_water = std::max(high_water, static_cast<std::int32_t>(lowest_bit(b)) - 2 * before);
  return high_water;
}

#if defined(__SSE2__)
// The same for the BS among the bytes at `p` before byte `n`, all the
// `Mask`'s width of them readable, found with AVX2 and with no branch to
// guess at how many BS there are: the column before each byte is the sum of
// the moves of the bytes before it, summed in the vectors, and the highest
// of those before a BS is taken. The columns of up to 128 bytes fit a signed
// byte; the sums on the way may wrap, as they are sums modulo 256 whose
// results fit.
template <class Mask>
[[gnu::target("avx2")]] std::int32_t backspace_high_water_wide(const unsigned char* p,
                                                               std::size_t n) {
  static_assert(classified_bytes <= 128);
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i lane_end = _mm256_set1_epi8(15);
  const __m256i first_index =
      _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                       22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  const __m256i limit = _mm256_set1_epi8(static_cast<char>(n));
  __m256i carried = _mm256_setzero_si256(); // the moves of the bytes before the vector
  __m256i highest = _mm256_set1_epi8(-128);
  for (std::size_t i = 0; i < sizeof(Mask) * 8; i += 32) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i backspaces =
        _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8(static_cast<char>(backspace)));
    const __m256i move = _mm256_or_si256(backspaces, one); // -1 for a BS, 1 for any other
    // The sums up to each byte within each half, then across the halves.
    __m256i sum = _mm256_add_epi8(move, _mm256_slli_si256(move, 1));
    sum = _mm256_add_epi8(sum, _mm256_slli_si256(sum, 2));
    sum = _mm256_add_epi8(sum, _mm256_slli_si256(sum, 4));
    sum = _mm256_add_epi8(sum, _mm256_slli_si256(sum, 8));
    const __m256i half_totals = _mm256_shuffle_epi8(sum, lane_end);
    sum = _mm256_add_epi8(sum, _mm256_permute2x128_si256(half_totals, half_totals, 0x08));
    sum = _mm256_add_epi8(sum, carried);
    const __m256i column_before = _mm256_sub_epi8(sum, move);
    const __m256i index = _mm256_add_epi8(first_index, _mm256_set1_epi8(static_cast<char>(i)));
    const __m256i counted = _mm256_and_si256(backspaces, _mm256_cmpgt_epi8(limit, index));
    highest = _mm256_max_epi8(highest, _mm256_blendv_epi8(highest, column_before, counted));
    const __m256i totals = _mm256_shuffle_epi8(sum, lane_end);
    carried = _mm256_permute2x128_si256(totals, totals, 0x11);
  }
  __m128i m = _mm_max_epi8(_mm256_castsi256_si128(highest), _mm256_extracti128_si256(highest, 1));
  m = _mm_max_epi8(m, _mm_srli_si128(m, 8));
  m = _mm_max_epi8(m, _mm_srli_si128(m, 4));
  m = _mm_max_epi8(m, _mm_srli_si128(m, 2));
  m = _mm_max_epi8(m, _mm_srli_si128(m, 1));
  return std::max(0, static_cast<std::int32_t>(static_cast<signed char>(_mm_cvtsi128_si32(m))));
}
#endif

// The measured column of text without tabs, at `p`, after a leading run of
// blanks that ends where it stops at byte `n`, its BS at `backspaces`: the
// column at its end, or a BS's high water beyond it, and the blanks after
// the last kept byte give their columns back.
template <class Mask>
std::int32_t overstruck_column(const unsigned char* p, vector_width vectors, Mask backspaces,
                               Mask blanks, std::size_t kept, std::size_t n) {
#if defined(__SSE2__)
  const std::int32_t high_water = vectors == vector_width::wide
                                      ? backspace_high_water_wide<Mask>(p, n)
                                      : backspace_high_water(backspaces);
#else
  (void)p;
  (void)vectors;
  const std::int32_t high_water = backspace_high_water(backspaces);
#endif
  const segment_columns end{static_cast<std::int32_t>(n) - 2 * count_bits(backspaces), high_water};
  return trimmed_column(end, count_bits(blanks & bits_under<Mask>(n) & ~bits_under<Mask>(kept)));
}

// The UTF-8 classes of a line's first bytes, as wide as `Mask`.
template <class Mask>
utf8_stretch_classes utf8_classes_of(const unsigned char* p, vector_width w, Mask*) {
  return classify_utf8_stretch(p, w);
}

struct utf8_line_classes {
  line_mask continuations;
  line_mask latin_leads;
  line_mask ideograph_leads;
};

utf8_line_classes utf8_classes_of(const unsigned char* p, vector_width w, line_mask*) {
  const utf8_stretch_classes low = classify_utf8_stretch(p, w);
  const utf8_stretch_classes high = classify_utf8_stretch(p + stretch, w);
  return {join_stretches(low.continuations, high.continuations),
          join_stretches(low.latin_leads, high.latin_leads),
          join_stretches(low.ideograph_leads, high.ideograph_leads)};
}

// The uncommon classes of a line's first bytes, as wide as `Mask`.
template <class Mask>
uncommon_classes uncommon_classes_of(const unsigned char* p, vector_width w, Mask*) {
  return classify_uncommon_stretch(p, w);
}

struct uncommon_line_classes {
  line_mask backspaces;
  line_mask high;
};

uncommon_line_classes uncommon_classes_of(const unsigned char* p, vector_width w, line_mask*) {
  const uncommon_classes low = classify_uncommon_stretch(p, w);
  const uncommon_classes high = classify_uncommon_stretch(p + stretch, w);
  return {join_stretches(low.backspaces, high.backspaces), join_stretches(low.high, high.high)};
}

// The characters of `n` bytes at `p` that begin at the bits of `others`, a
// word whose bit 0 stands for byte `base`: their columns as bits of `wide`
// and `zero`, the continuation bytes of those decoded into `covered`. Those
// of the shortcut rows take their columns from their last bytes and are
// marked in `rows`, for the caller to cover their continuation bytes all at
// once. False when one decoded is ill-formed or a control. Scanned a word at
// a time, so that a step costs no shift of a wider mask.
template <class Mask>
bool other_columns(const unsigned char* p, std::size_t n, std::uint64_t others, std::size_t base,
                   const text_mode& mode, Mask& covered, std::uint64_t& rows, std::uint64_t& wide,
                   std::uint64_t& zero) {
  for (; others != 0; others &= others - 1) {
    const std::size_t bit = lowest_bit(others);
    const std::size_t at = base + bit;
    const std::size_t row = shortcut_row(p[at], p[at + 1]);
    std::int32_t columns = 0;
    if (row < shortcut_rows) {
      rows |= std::uint64_t{1} << bit;
      columns = row_columns.columns[row][p[at + 2] & 0x3F];
    } else {
      char32_t code = 0;
      const int length = decode_utf8(p[at], p + at + 1, n - at - 1, code);
      if (length <= 0 || is_control_code(code))
        return false;
      covered |=
          bits_under<Mask>(at + static_cast<std::size_t>(length)) & ~bits_under<Mask>(at + 1);
      columns = character_columns(width_of(code), mode.ambiguous_wide);
    }
    wide |= std::uint64_t{columns == 2} << bit;
    zero |= std::uint64_t{columns == 0} << bit;
  }
  return true;
}

// The mask of `Mask`'s width whose bits are `low`, then `high` where it has room.
template <class Mask> Mask mask_of(std::uint64_t low, std::uint64_t high) {
  if constexpr (sizeof(Mask) == sizeof(std::uint64_t)) {
    (void)high;
    return low;
  } else {
    return join_stretches(low, high);
  }
}

// Finds the shortfalls of the UTF-8 characters among the `high` bytes of
// `line`, of `n` bytes: those of the shortcut ranges by their first bytes,
// those of the shortcut rows by their last, the others decoded. False when one is ill-formed or a
// control, a continuation byte belongs to none, or grapheme clusters are measured and one lies
// outside the shortcut ranges (they may join).
template <class Mask>
bool find_shortfalls(const line_view& line, std::size_t n, Mask high, const text_mode& mode,
                     vector_width vectors, shortfalls<Mask>& f) {
  const unsigned char* const p = line.begin;
  const auto k = utf8_classes_of(p, vectors, static_cast<Mask*>(nullptr));
  const Mask continuations = high & k.continuations;
  const Mask leads = high & ~continuations;
  const Mask latin = mode.ambiguous_wide ? Mask{0} : leads & k.latin_leads;
  const Mask ideographs = leads & k.ideograph_leads;
  const Mask others = leads & ~latin & ~ideographs;
  if (others != 0 && mode.clusters)
    return false;
  Mask covered = latin << 1 | ideographs << 1 | ideographs << 2;
  std::uint64_t rows[2] = {}, wide[2] = {}, zero[2] = {};
  if (!other_columns(p, n, static_cast<std::uint64_t>(others), 0, mode, covered, rows[0], wide[0],
                     zero[0]))
    return false;
  if constexpr (sizeof(Mask) > sizeof(std::uint64_t))
    if (!other_columns(p, n, static_cast<std::uint64_t>(others >> stretch), stretch, mode, covered,
                       rows[1], wide[1], zero[1]))
      return false;
  const Mask row_leads = mask_of<Mask>(rows[0], rows[1]);
  // A row character's two continuation bytes are checked with the others.
  covered |= row_leads << 1 | row_leads << 2;
  f.continuations = continuations;
  f.wide = ideographs | mask_of<Mask>(wide[0], wide[1]);
  f.zero = mask_of<Mask>(zero[0], zero[1]);
  return covered == continuations;
}

// Fills the measure of a line of one segment without CR from its masks,
// its text filling `columns(a, b)` between tabs.
template <class Mask, class Columns>
void measure_from(const unsigned char* p, vector_width vectors, std::size_t n, Mask blanks,
                  Mask tabs, Mask backspaces, Mask kept_bits, Mask white, const Columns& columns,
                  line_measure& m) {
  const std::size_t text_start = std::min(lowest_bit(~white & bits_under<Mask>(n)), n);
  const std::size_t kept = past_highest_bit(kept_bits);
  const std::int32_t leading = leading_column(tabs, text_start);
  const Mask inner_tabs = tabs & bits_under<Mask>(kept) & ~bits_under<Mask>(text_start);
  m.lead = leading;
  tab_record record;
  if (backspaces != 0)
    m.extent = std::max(0, overstruck_column(p, vectors, backspaces, blanks, kept, n));
  else if constexpr (Columns::by_count)
    m.extent = kept != 0 ? column_over(inner_tabs, text_start, kept, leading, columns, &record) : 0;
  else if (kept == 0)
    m.extent = 0;
  else // [text_start, kept) holds all but blanks and tabs
    m.extent = inner_tabs == 0
                   ? leading + columns.holding_all(text_start, kept)
                   : column_over(inner_tabs, text_start, kept, leading, columns, &record);
  m.one_segment = true;
  m.tabs_known = record.count <= most_recorded_tabs;
  m.tab_blanks = record.blanks;
  m.inner_tabs = inner_tabs;
  m.as_it_stands = inner_tabs == 0;
  m.text_start = text_start;
  m.kept = kept;
  m.stands_from = inner_tabs != 0 ? past_highest_bit(inner_tabs) : text_start;
  m.visible = kept != 0;
}

// The fast branch, over masks wide enough for the line's `n` bytes.
template <class Mask>
bool measure_by_masks(const line_view& line, const text_mode& mode, vector_width vectors,
                      std::size_t n, Mask plain, Mask blanks, Mask tabs, line_measure& m) {
  const Mask in_line = bits_under<Mask>(n);
  tabs &= in_line;
  const Mask white = blanks | tabs;
  if ((~(plain | tabs) & in_line) == 0) {
    // Blanks, printable characters and tabs alone: most lines.
    measure_from(line.begin, vectors, n, blanks, tabs, Mask{0}, ~white & in_line, white,
                 byte_columns{}, m);
    return true;
  }
  const auto uncommon = uncommon_classes_of(line.begin, vectors, static_cast<Mask*>(nullptr));
  const Mask backspaces = uncommon.backspaces & in_line;
  const Mask high = uncommon.high & (mode.utf8 ? in_line : Mask{0});
  if ((~(plain | tabs | backspaces | high) & in_line) != 0 || (tabs != 0 && backspaces != 0) ||
      (high != 0 && backspaces != 0))
    return false;
  const Mask kept_bits = ~(white | backspaces) & in_line;
  if (kept_bits == 0 && backspaces != 0)
    return false;
  if (high == 0) {
    measure_from(line.begin, vectors, n, blanks, tabs, backspaces, kept_bits, white, byte_columns{},
                 m);
    return true;
  }
  shortfalls<Mask> f;
  if (!find_shortfalls(line, n, high, mode, vectors, f))
    return false;
  measure_from(line.begin, vectors, n, blanks, tabs, backspaces, kept_bits, white,
               utf8_columns<Mask>{f}, m);
  return true;
}

} // namespace

bool measure_by_classes(const line_view& line, const text_mode& mode, vector_width vectors,
                        line_measure& m) {
  if (!line.classified)
    return false;
  const auto n = static_cast<std::size_t>(line.end - line.begin);
  const stretch_classes& low = line.classes[0];
  if (n < stretch)
    return measure_by_masks(line, mode, vectors, n, low.plain, low.blanks, low.tabs, m);
  const stretch_classes& high = line.classes[1];
  return measure_by_masks(line, mode, vectors, n, join_stretches(low.plain, high.plain),
                          join_stretches(low.blanks, high.blanks),
                          join_stretches(low.tabs, high.tabs), m);
}

namespace {

// The walk over every segment, for the lines the fast branch leaves. Out of
// line, so that the loop that measures most lines keeps its registers; the
// view comes, and the measure goes back, as copies, so that neither must
// stand in memory there.
[[gnu::noinline]] line_measure measure_by_walk(const line_view line, const text_mode& mode,
                                               vector_width vectors, const warning_sink& warnings) {
  line_measure m;
  m.lead = INT32_MAX;
  m.extent = 0;
  m.visible = false;
  m.tabs_known = false;
  m.inner_tabs = 0;
  m.tab_blanks = 0;
  const auto report = [&](unit_kind kind, const unsigned char* at, std::size_t, std::int32_t) {
    if (kind == unit_kind::rejected)
      report_char_ignored(warnings, *at);
    else if (kind == unit_kind::dropped_escape)
      report_escape_ignored(warnings);
  };
  for (const unsigned char* p = line.begin;;) {
    segment_walk w;
    const unsigned char* const stop =
        walk_segment(p, line.end, line.plain_end, mode, vectors, w, report);
    m.lead = std::min(m.lead, w.leading_count);
    m.extent = std::max(m.extent, trimmed_column(w.columns, w.trailing_blanks));
    m.visible = m.visible || w.visible;
    if (stop == line.end) {
      m.one_segment = p == line.begin;
      m.as_it_stands = w.as_it_stands;
      m.text_start = static_cast<std::size_t>(w.text_start - line.begin);
      m.kept = static_cast<std::size_t>(w.kept_end - line.begin);
      m.stands_from = std::max(static_cast<std::size_t>(w.stands_from - line.begin), m.text_start);
      return m;
    }
    p = stop + 1; // past the CR: the next segment overprints this one
  }
}

} // namespace

void measure_line(const line_view& line, const text_mode& mode, vector_width vectors,
                  const warning_sink& warnings, line_measure& m) {
  if (!measure_by_classes(line, mode, vectors, m))
    m = measure_by_walk(line, mode, vectors, warnings);
}

} // namespace midline
