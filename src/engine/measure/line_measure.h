// The measure of a whole line: its lead and extent over all its segments,
// and for a line of one segment where its text starts and ends, so that it
// is written without being walked again where its bytes allow.
#pragma once

#include "engine/columns/byte_classify.h"
#include "engine/io/text_input.h"
#include "engine/settings.h"
#include "engine/warning_sink.h"

#include <cstddef>
#include <cstdint>

namespace midline {

struct line_measure {
  std::int32_t lead = 0;    // fewest blank columns that begin a segment
  std::int32_t extent = 0;  // largest column at which a segment ends, once trimmed; 0 or more
  bool one_segment = false; // no CR: the fields below tell of that segment
  // Past its leading run, its bytes are written as they stand: the leading
  // run is written as blanks, the rest as one copy.
  bool as_it_stands = false;
  std::size_t text_start = 0; // bytes of its leading run
  std::size_t kept = 0;       // bytes up to the end of what trimming keeps
  // Bytes up to where, past its leading run, it is written as it stands:
  // only those before are walked again to be written.
  std::size_t stands_from = 0;
  // Otherwise, in a line measured from the classes of its bytes, its only
  // tabs between the two, and when there are at most 16 the blanks each
  // becomes, 4 bits a tab from the lowest.
  bool tabs_known = false;
  line_mask inner_tabs = 0;
  std::uint64_t tab_blanks = 0;
  bool visible = false; // holds something worth writing at the end of the input
};

// Measures `line` in `mode` into `m`, every field of it, reporting each
// byte it drops to `warnings`.
void measure_line(const line_view& line, const text_mode& mode, vector_width vectors,
                  const warning_sink& warnings, line_measure& m);

// The fast branch of measure_line: a line of blanks, printable characters,
// tabs and UTF-8 text, or of blanks, printable characters and BS, whose
// bytes the finder classified, measured from their classes into `m` as
// measure_line measures it. False, having done nothing, for any other line,
// which measure_line walks. It reports nothing: a line it measures drops no
// byte.
bool measure_by_classes(const line_view& line, const text_mode& mode, vector_width vectors,
                        line_measure& m);

} // namespace midline
