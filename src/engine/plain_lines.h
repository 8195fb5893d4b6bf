// Centring of plain print lines straight from the input buffer to the output
// buffer: byte for byte what read_print_line and write_centred make of them,
// without the line buffer between, so that ordinary text moves in bulk.
#pragma once

#include "engine/settings.h"
#include "engine/text_input.h"
#include "engine/text_output.h"

#include <cstdint>

namespace midline {

// Centres up to `most` print lines at the current position of `in` while they
// are plain: blanks, printable characters and tabs (past 128 bytes, tabs only
// in the leading run), or, within 128 bytes, backspaces without tabs; ended by
// LF, FF or CR LF, complete in the input buffer and well within the line
// limit. Returns how many it centred; the first line that is not plain (an
// overprinting CR, a rejected character, Ctrl-Z, the end of the buffered
// input) is left unread. Takes none while `settings.indent_from_text` is on.
std::uint64_t centre_plain_lines(input_stream& in, output_stream& out,
                                 const option_settings& settings, std::uint64_t most);

} // namespace midline
