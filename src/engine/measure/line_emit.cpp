#include "engine/measure/line_emit.h"

#include "engine/io/byte_strokes.h"
#include "engine/measure/segment_walk.h"

#include <algorithm>
#include <cstring>

namespace midline {

namespace {

// Writes the units of the segment at `p` up to `stop`, whose kept characters
// end at `kept_end` and whose bytes before `plain_end` are known to be plain:
// those before `kept_end`, with `lead` leading blank columns passed over, and
// the kept escapes after it. Neighbouring text goes out as one run. Out of
// line, so that the loop that writes most lines keeps its registers, and
// given no view, so that the line's view need not stand in memory there.
[[gnu::noinline]] void emit_units(const unsigned char* p, const unsigned char* stop,
                                  const unsigned char* plain_end, const text_mode& mode,
                                  vector_width vectors, const unsigned char* kept_end,
                                  std::int32_t lead, output_stream& out) {
  std::int32_t skip = lead;
  const unsigned char* run = p; // text not yet written, up to `run_end`
  const unsigned char* run_end = p;
  const auto flush_run = [&] {
    put_bytes(out, run, static_cast<std::size_t>(run_end - run));
    run = run_end;
  };
  const auto write = [&](unit_kind kind, const unsigned char* at, std::size_t n,
                         std::int32_t blanks) {
    if (kind == unit_kind::text || kind == unit_kind::backspace) {
      if (at >= kept_end)
        return;
      if (at != run_end) {
        flush_run();
        run = at;
      }
      run_end = std::min(at + n, kept_end);
      return;
    }
    flush_run();
    if (kind == unit_kind::escape) {
      put_bytes(out, at, n);
    } else if (kind == unit_kind::leading_blanks && at < kept_end) {
      const std::int32_t passed = std::min(skip, blanks);
      skip -= passed;
      put_spaces(out, static_cast<std::size_t>(blanks - passed));
    } else if (kind == unit_kind::tab_blanks && at < kept_end) {
      put_spaces(out, static_cast<std::size_t>(blanks));
    }
  };
  segment_walk w;
  walk_segment(p, stop, std::min(plain_end, stop), mode, vectors, w, write);
  flush_run();
}

void put_line_end(const line_view& line, output_stream& out) {
  const auto n = static_cast<std::size_t>(line.next - line.end);
  if (n == 1)
    put_byte(out, *line.end);
  else
    put_bytes(out, line.end, n);
}

// Runs of text are read in strokes, which readable_past_line allows.
static_assert(copy_stroke <= readable_past_line);

// The longest text, and the most blanks before it, that emit_known_line
// writes at a stroke.
constexpr std::size_t most_known_text = 2 * stretch;
static_assert(most_known_text <= 2 * copy_stroke, "copy_run takes every run of the text");
constexpr std::size_t most_stroke_blanks = 2 * sizeof(thirty_two_bytes);

// Each tab of the text may become tab_width blanks, a stroke of the last run
// may pass its end, and a line end is at most two bytes.
static_assert(known_line_room ==
              most_stroke_blanks + tab_width * most_known_text + copy_stroke + 2);

// Writes a stroke of most_stroke_blanks blanks at `to`.
void put_blank_stroke(unsigned char* to) {
  constexpr thirty_two_bytes blanks = thirty_two_bytes{} + static_cast<unsigned char>(' ');
  std::memcpy(to, &blanks, sizeof blanks);
  std::memcpy(to + sizeof blanks, &blanks, sizeof blanks);
}

// Writes a line as emit_known_line does, straight into the output's buffer.
// False, having written nothing, when emit_known_line cannot take it or the
// buffer cannot take it now.
bool emit_known_text(const line_view& line, const line_measure& m, std::int32_t lead,
                     std::size_t shift, output_stream& out) {
  unsigned char* const to = output_room(out, known_line_room);
  if (to == nullptr)
    return false;
  unsigned char* const written = emit_known_line(to, line, m, lead, shift);
  if (written == nullptr)
    return false;
  commit_output(out, written);
  return true;
}

// Writes a line of one segment, whose measure tells where its text starts
// and what trimming keeps.
void emit_one_segment(const line_view& line, const line_measure& m, const text_mode& mode,
                      vector_width vectors, std::int32_t lead, std::size_t shift,
                      output_stream& out) {
  const bool text_known = m.as_it_stands || m.tabs_known;
  if (text_known && emit_known_text(line, m, lead, shift, out))
    return;
  put_spaces(out, shift);
  if (!text_known) {
    // Walked up to where it stands as written, then copied.
    const unsigned char* const kept_end = line.begin + m.kept;
    const unsigned char* const split = line.begin + m.stands_from;
    emit_units(line.begin, split, line.plain_end, mode, vectors, kept_end, lead, out);
    if (split < kept_end)
      put_bytes(out, split, static_cast<std::size_t>(kept_end - split));
  } else if (m.kept > m.text_start) {
    // The leading run is blanks alone, `m.lead` columns of them; the text
    // after it stands as written but for the tabs known.
    put_spaces(out, static_cast<std::size_t>(m.lead - lead));
    std::size_t at = m.text_start;
    std::uint64_t tab_blanks = m.tab_blanks;
    for_each_bit(m.inner_tabs, [&](std::size_t tab_at) {
      put_bytes(out, line.begin + at, tab_at - at);
      put_spaces(out, tab_blanks & 0xF);
      tab_blanks >>= 4;
      at = tab_at + 1;
    });
    put_bytes(out, line.begin + at, m.kept - at);
  }
  put_line_end(line, out);
}

// Writes a line of segments overprinted through CR, each walked to learn
// its trim and again to be written. Out of line as emit_units is, given a
// copy of the view.
[[gnu::noinline]] void emit_segments(const line_view line, const text_mode& mode,
                                     vector_width vectors, std::int32_t lead, std::size_t shift,
                                     output_stream& out) {
  const auto silent = [](unit_kind, const unsigned char*, std::size_t, std::int32_t) {};
  for (const unsigned char* p = line.begin;;) {
    // Where the segment's trim begins is known once it was walked to its end.
    segment_walk measured;
    const unsigned char* const stop =
        walk_segment(p, line.end, line.plain_end, mode, vectors, measured, silent);
    put_spaces(out, shift);
    emit_units(p, line.end, line.plain_end, mode, vectors, measured.kept_end, lead, out);
    if (stop == line.end) {
      put_line_end(line, out);
      return;
    }
    put_byte(out, carriage_return);
    p = stop + 1;
  }
}

} // namespace

unsigned char* emit_known_line(unsigned char* to, const line_view& line, const line_measure& m,
                               std::int32_t lead, std::size_t shift) {
  if (m.kept > m.text_start) {
    const std::size_t blanks = shift + static_cast<std::size_t>(m.lead - lead);
    if (blanks > most_stroke_blanks || m.kept - m.text_start > most_known_text)
      return nullptr;
    put_blank_stroke(to);
    to += blanks;
    std::size_t at = m.text_start;
    std::uint64_t tab_blanks = m.tab_blanks;
    for_each_bit(m.inner_tabs, [&](std::size_t tab_at) {
      to = copy_run(to, line.begin + at, tab_at - at);
      std::memset(to, ' ', tab_width);
      to += tab_blanks & 0xF;
      tab_blanks >>= 4;
      at = tab_at + 1;
    });
    to = copy_run(to, line.begin + at, m.kept - at);
  }
  // Two bytes may be read at the line end, and written.
  std::memcpy(to, line.end, 2);
  return to + (line.next - line.end);
}

void emit_line(const line_view& line, const line_measure& m, const text_mode& mode,
               vector_width vectors, std::int32_t lead, std::size_t shift, output_stream& out) {
  if (m.one_segment)
    emit_one_segment(line, m, mode, vectors, lead, shift, out);
  else
    emit_segments(line, mode, vectors, lead, shift, out);
}

} // namespace midline
