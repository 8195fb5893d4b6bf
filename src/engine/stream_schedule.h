// The stream schedule: for one input, copies the lines before
// `settings.first_line` unchanged, centres up to `settings.line_count` print
// lines, and copies the rest unchanged.
#pragma once

namespace midline {

// Processes `input` from its current position to its end, or until output
// fails, writing to standard output. Clears the readers' end-of-input flags
// first; neither rewinds nor closes the input.
void run_schedule();

// Reads the next piece of an input line into `engine.line_buffer`: up to and
// including its LF, at most 1023 characters, unchanged (NUL included). Returns
// the last character stored, or -1 at the end of the input.
int read_raw_line();

} // namespace midline
