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

} // namespace midline
