// The print-line reader: takes the next print line of an input into a
// print-line record, normalised (rejected characters dropped, tabs expanded,
// trailing blanks and backspaces of every segment removed) and measured
// (`lead`, `extent`).
#pragma once

#include "engine/print_line.h"
#include "engine/settings.h"
#include "engine/text_input.h"
#include "engine/warning_sink.h"

namespace midline {

// Reads and measures the next print line of `in` into `line`. Returns its
// extent (0 or more) while a print line waits in `line`, or -1 when the input
// holds no further one. While `settings.indent_from_text` is on, sets
// `settings.indent` to the lead and turns the flag off. Every dropped byte and
// the buffer limit go to `warnings`; a character that does not fit is left to
// be the first one of the next read of the input.
int read_print_line(input_stream& in, print_line& line, option_settings& settings,
                    const warning_sink& warnings);

} // namespace midline
