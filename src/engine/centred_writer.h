// The centred writer: writes the print line waiting in `engine.line_buffer` to
// standard output, every segment moved right alike so that the visible text
// stands centred within `settings.width` behind a margin of `settings.indent`.
#pragma once

#include <cstddef>
#include <cstdint>

namespace midline {

// The spaces written in front of every segment of a print line whose text
// width (extent minus lead) is positive: the `indent` margin and the pad that
// centres the text within `width`. The arithmetic is signed 16-bit, like the
// settings: differences wrap before they are compared.
std::size_t centring_shift(std::int16_t text_width);

// Precondition: the last read_print_line returned 0 or more and nothing has
// read into the line buffer since. A line whose text width is not positive is
// written unchanged.
void write_centred();

} // namespace midline
