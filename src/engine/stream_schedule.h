// The stream schedule: for one input, copies the lines before
// `settings.first_line` unchanged, centres up to `settings.line_count` print
// lines, and copies the rest unchanged.
#pragma once

#include "engine/settings.h"
#include "engine/text_input.h"
#include "engine/text_output.h"
#include "engine/warning_sink.h"

#include <cstdint>

namespace midline {

// How the engine goes about its work; what it writes is the same either way.
struct engine_options {
  // Centre plain lines straight from the input buffer. Off, every print line
  // goes through the print-line reader and the centred writer, and each write
  // reaches an unbuffered output as its own call.
  bool bulk_path = true;
  // Sort bytes for the bulk path with AVX2 where the processor has it; off,
  // with the baseline vectors of every x86-64 processor.
  bool wide_vectors = true;
};

// What an input leaves for the inputs after it.
struct schedule_result {
  // `settings.indent_from_text` was on and a line gave its lead as the margin.
  bool indent_taken = false;
  std::int16_t indent = 0; // that margin
};

// Processes `in` from its current position to its end, or until `out` fails,
// writing to `out` and reporting dropped characters to `warnings`. Each call
// begins with fresh readers; it neither rewinds nor closes the input.
schedule_result run_schedule(input_stream& in, output_stream& out, const option_settings& settings,
                             const warning_sink& warnings, const engine_options& options);

} // namespace midline
