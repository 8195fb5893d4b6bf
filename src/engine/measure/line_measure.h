// The measure of a whole line: its lead and extent over all its segments,
// and whether it can be written as one copy of its bytes.
#pragma once

#include "engine/columns/byte_classify.h"
#include "engine/io/text_input.h"
#include "engine/settings.h"
#include "engine/warning_sink.h"

#include <cstddef>
#include <cstdint>

namespace midline {

struct line_measure {
  std::int32_t lead = 0;   // fewest blank columns that begin a segment
  std::int32_t extent = 0; // largest column at which a segment ends, once trimmed; 0 or more
  // A line of one segment whose bytes are written as they stand: the first
  // `kept` of them are what trimming keeps. Every other line is walked again
  // to be written.
  bool one_copy = false;
  std::size_t kept = 0;
  bool visible = false; // holds something worth writing at the end of the input
};

// Measures `line` in `mode`, reporting each byte it drops to `warnings`.
line_measure measure_line(const line_view& line, const text_mode& mode, vector_width vectors,
                          const warning_sink& warnings);

} // namespace midline
