// The centred writer: writes the print line waiting in `engine.line_buffer` to
// standard output, every segment moved right alike so that the visible text
// stands centred within `settings.width` behind a margin of `settings.indent`.
#pragma once

namespace midline {

// Precondition: the last read_print_line returned 0 or more and nothing has
// read into the line buffer since. A line whose text width is not positive is
// written unchanged.
void write_centred();

} // namespace midline
