// What a Ctrl-Z that ended an input means past that input: text of a file
// that was never read, or a pipe that gives nothing more.
#pragma once

#include "engine/io/text_input.h"

namespace midline {

// True when a Ctrl-Z ended `in`, a regular file, and a byte other than Ctrl-Z
// follows it in the file: text the user may not know was left out. Reads the
// file after the Ctrl-Z, leaving its offset as it was. A pipe or a terminal
// is never read ahead, and gives false.
bool ctrl_z_hides_text(const input_stream& in);

// True when a Ctrl-Z ended `in`, which is neither a regular file nor a
// terminal (a pipe, a FIFO, a socket): what came after the Ctrl-Z may be
// gone already, so the input gives nothing more in the run.
bool ctrl_z_ends_for_good(const input_stream& in);

} // namespace midline
