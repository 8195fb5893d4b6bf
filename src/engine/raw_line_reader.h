// The raw-line reader: takes the next piece of an input line into a
// print-line record, unchanged, for the copy phases.
#pragma once

#include "engine/print_line.h"
#include "engine/text_input.h"

namespace midline {

// Reads the next piece of an input line of `in` into `line`: up to and
// including its LF, at most line_limit characters, unchanged (NUL included).
// Returns the last character stored, or -1 at the end of the input.
int read_raw_line(input_stream& in, print_line& line);

} // namespace midline
