// The print-line reader: takes the next print line of `input` into
// `engine.line_buffer`, normalised (rejected characters dropped, tabs expanded,
// trailing blanks and backspaces of every segment removed) and measured
// (`engine.lead`, `engine.extent`).
#pragma once

namespace midline {

// The next accepted character of `input` (blank, printable, HT, BS, CR, LF, FF)
// or `end_of_input`. Every other character is dropped with a warning.
int next_char();

// Reads and measures the next print line. Returns its extent (0 or more) while
// a print line waits in the buffer, or -1 when the input holds no further one.
// While `settings.indent_from_text` is on, sets `settings.indent` to the lead
// and turns the flag off. A character that does not fit in the buffer is
// reported and left to be the first one of the next read of the input.
int read_print_line();

} // namespace midline
