// The one way a measured line leaves: moved right, or as it stands.
#pragma once

#include "engine/columns/byte_classify.h"
#include "engine/io/text_input.h"
#include "engine/io/text_output.h"
#include "engine/measure/line_measure.h"
#include "engine/settings.h"

#include <cstddef>
#include <cstdint>

namespace midline {

// Writes `line`, measured as `m` in `mode`, to `out`: every segment behind
// `shift` spaces with the first `lead` blank columns of its leading run
// passed over, tabs as blanks, rejected bytes left out, kept escapes in their
// place, trailing blanks and BS trimmed, and the line end as it came (a CR LF
// stays CR LF). Every segment must begin with at least `lead` blank columns.
// With `lead` and `shift` 0 the line is written as it stands once cleaned.
void emit_line(const line_view& line, const line_measure& m, const text_mode& mode,
               vector_width vectors, std::int32_t lead, std::size_t shift, output_stream& out);

// The room emit_known_line may write into: a stroke of 64 blanks before the
// text, tab_width for each classified byte of it, a stroke of 64 past its
// end, and a line end.
inline constexpr std::size_t known_line_room = 64 + tab_width * classified_bytes + 64 + 2;

// Writes at `to`, as emit_line would write it, a line of one segment whose
// measure knows its text (m.as_it_stands or m.tabs_known), and returns past
// what it wrote: the margin, pad and leading blanks and the text in strokes
// of fixed size, which may write past it, within known_line_room bytes from
// `to`. Null, having written nothing, when the blanks before its text or
// the text are too many for that.
unsigned char* emit_known_line(unsigned char* to, const line_view& line, const line_measure& m,
                               std::int32_t lead, std::size_t shift);

} // namespace midline
