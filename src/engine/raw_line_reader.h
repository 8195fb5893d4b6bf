// The raw-line reader: takes the next piece of an input line into a
// print-line record, byte for byte as it stands (CR LF included), for the
// head copy.
#pragma once

#include "engine/print_line.h"
#include "engine/text_input.h"

namespace midline {

// Reads the next piece of an input line of `in` into `line`: up to and
// including its LF, at most line_limit bytes, unchanged (NUL and CR
// included); a Ctrl-Z ends the input. Returns the last byte stored, or -1 at
// the end of the input.
int read_raw_line(input_stream& in, print_line& line);

} // namespace midline
