// The centred writer: writes a print line to an output, every segment moved
// right alike so that the visible text stands centred within `settings.width`
// behind a margin of `settings.indent`.
#pragma once

#include "engine/print_line.h"
#include "engine/settings.h"
#include "engine/text_output.h"

#include <cstddef>
#include <cstdint>

namespace midline {

// The spaces written in front of every segment of a print line whose text
// width (extent minus lead) is positive: the `indent` margin and the pad that
// centres the text within `width`. The arithmetic is signed 16-bit, like the
// settings: differences wrap before they are compared.
std::size_t centring_shift(std::int16_t text_width, const option_settings& settings);

// Writes `line`, as read_print_line left it, to `out`. A line whose text
// width is not positive is written unchanged. A line end that came as CR LF
// is written as CR LF.
void write_centred(const print_line& line, const option_settings& settings, output_stream& out);

} // namespace midline
