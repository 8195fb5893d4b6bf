// Centring of plain print lines straight from the input buffer to the output
// buffer: byte for byte what read_print_line and write_centred make of them,
// without the line buffer between, so that ordinary text moves in bulk.
#pragma once

#include <cstdint>

namespace midline {

// Centres up to `most` print lines at the input's current position while they
// are plain: blanks, printable characters and tabs (past 128 bytes, tabs only
// in the leading run), or, within 128 bytes, backspaces without tabs; ended by
// LF, FF or CR LF, complete in the input buffer and well within the line
// limit. Returns how many it centred; the first line that is not plain (an
// overprinting CR, a rejected character, Ctrl-Z, the end of the buffered
// input) is left unread.
std::uint64_t centre_plain_lines(std::uint64_t most);

} // namespace midline
