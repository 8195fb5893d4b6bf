// The engine's state: the one line buffer both readers fill, the measures of
// the print line in it, and the readers' end-of-input flags.
#pragma once

#include <cstddef>
#include <cstdint>

namespace midline {

inline constexpr std::size_t line_buffer_size = 1024;
inline constexpr std::size_t line_limit = line_buffer_size - 1; // characters before the NUL

struct engine_state {
  char line_buffer[line_buffer_size] = {};
  std::size_t line_length = 0;         // characters stored before the closing NUL
  std::int16_t lead = 0;               // fewest blank columns that begin a segment
  std::int16_t extent = 0;             // largest column at which a segment ends
  bool overprinted = false;            // the print line holds a CR: more than one segment
  bool print_line_eof_pending = false; // the print-line reader reports the end on its next call
  bool raw_line_eof_pending = false;   // the raw-line reader reports the end on its next call
};

extern engine_state engine;

} // namespace midline
