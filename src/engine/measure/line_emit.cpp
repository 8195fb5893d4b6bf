#include "engine/measure/line_emit.h"

#include "engine/measure/segment_walk.h"

#include <algorithm>

namespace midline {

namespace {

// Writes the segment at `p`, ending at `stop`, whose kept characters end at
// `kept_end`: the units before it, with `lead` leading blank columns passed
// over, and the kept escapes after it.
void emit_segment(const unsigned char* p, const line_view& line, const text_mode& mode,
                  vector_width vectors, const unsigned char* kept_end, std::int32_t lead,
                  output_stream& out) {
  std::int32_t skip = lead;
  const auto write = [&](unit_kind kind, const unsigned char* at, std::size_t n,
                         std::int32_t blanks) {
    if (kind == unit_kind::escape) {
      put_bytes(out, at, n);
      return;
    }
    if (at >= kept_end || kind == unit_kind::rejected)
      return;
    switch (kind) {
    case unit_kind::leading_blanks: {
      const std::int32_t passed = std::min(skip, blanks);
      skip -= passed;
      put_spaces(out, static_cast<std::size_t>(blanks - passed));
      break;
    }
    case unit_kind::tab_blanks:
      put_spaces(out, static_cast<std::size_t>(blanks));
      break;
    default: // text or BS
      put_bytes(out, at, std::min(n, static_cast<std::size_t>(kept_end - at)));
      break;
    }
  };
  segment_walk w;
  walk_segment(p, line.end, line.plain_end, mode, vectors, w, write);
}

} // namespace

void emit_line(const line_view& line, const line_measure& m, const text_mode& mode,
               vector_width vectors, std::int32_t lead, std::size_t shift, output_stream& out) {
  if (m.one_copy) {
    const std::size_t from = std::min(static_cast<std::size_t>(lead), m.kept);
    put_spaces(out, shift);
    put_bytes(out, line.begin + from, m.kept - from);
    put_bytes(out, line.end, static_cast<std::size_t>(line.next - line.end));
    return;
  }
  const auto silent = [](unit_kind, const unsigned char*, std::size_t, std::int32_t) {};
  for (const unsigned char* p = line.begin;;) {
    // Where the segment's trim begins is known once it was walked to its end.
    segment_walk measured;
    const unsigned char* const stop =
        walk_segment(p, line.end, line.plain_end, mode, vectors, measured, silent);
    put_spaces(out, shift);
    emit_segment(p, line, mode, vectors, measured.kept_end, lead, out);
    if (stop == line.end) {
      put_bytes(out, line.end, static_cast<std::size_t>(line.next - line.end));
      return;
    }
    put_byte(out, carriage_return);
    p = stop + 1;
  }
}

} // namespace midline
