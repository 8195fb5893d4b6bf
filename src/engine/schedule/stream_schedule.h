// The stream schedule: for one input, copies the lines before
// `settings.first_line` unchanged, centres up to `settings.line_count` print
// lines, and copies the rest unchanged.
#pragma once

#include "engine/io/text_input.h"
#include "engine/io/text_output.h"
#include "engine/settings.h"
#include "engine/warning_sink.h"

#include <cstdint>

namespace midline {

// How the engine goes about its work; what it writes is the same either way.
struct engine_options {
  // Classify bytes with vectors; off, one byte at a time.
  bool vector_classification = true;
  // With vectors, use AVX2 where the processor has it; off, the baseline
  // vectors of every x86-64 processor.
  bool wide_vectors = true;
};

// What an input leaves for the inputs after it.
struct schedule_result {
  // `settings.indent_from_text` was on and a line gave its lead as the margin.
  bool indent_taken = false;
  std::int16_t indent = 0; // that margin
};

// Processes `in` from its current position to its end, or until `out` fails,
// writing to `out` and reporting dropped characters and overlong lines to
// `warnings`. It neither rewinds nor closes the input.
schedule_result run_schedule(input_stream& in, output_stream& out, const option_settings& settings,
                             const warning_sink& warnings, const engine_options& options);

} // namespace midline
