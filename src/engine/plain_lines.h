// Centring of plain print lines straight from the input buffer to the output
// buffer: byte for byte what read_print_line and write_centred make of them,
// without the line buffer between, so that ordinary text moves in bulk.
#pragma once

#include "engine/print_line.h"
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
// With `wide_vectors`, which only a processor with AVX2 may ask for, it sorts
// bytes with AVX2; what it writes is the same.
std::uint64_t centre_plain_lines(input_stream& in, output_stream& out,
                                 const option_settings& settings, std::uint64_t most,
                                 bool wide_vectors);

// A plain print line as store_plain_line stored it.
struct plain_store {
  std::size_t length = 0; // its line end included
  std::int16_t lead = 0;
  std::int16_t extent = 0;
  bool crlf_end = false;
};

// Bytes store_plain_line may write, past what it stores too.
inline constexpr std::size_t plain_store_room = line_buffer_size + 128;

// Stores the next print line at the current position of `in` at `to`, as
// read_print_line would store it, when it is plain as centre_plain_lines
// takes it, and takes it from the input. False, taking nothing, for any other
// line, and while `settings.indent_from_text` is on.
// With `wide_vectors`, as for centre_plain_lines, it sorts bytes with AVX2.
bool store_plain_line(input_stream& in, const option_settings& settings, char* to,
                      plain_store& stored, bool wide_vectors);

} // namespace midline
