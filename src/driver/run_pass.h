// The run pass: every input of the plan handed to the engine in command-line
// order, with the options before it in force.
#pragma once

#include "driver/command_plan.h"
#include "driver/option_parser.h"
#include "engine/io/text_input.h"
#include "engine/io/text_output.h"
#include "engine/settings.h"

namespace midline {

// The streams of the run: one input at a time, and standard output. Their
// buffers make them large: they are made once for the run, never copied.
struct run_streams {
  input_stream input;
  output_stream output;
};

// What the run pass carries from one input to the next.
struct run_record {
  const char* program_name;  // begins every message
  run_settings settings;     // in force for the next input
  run_streams& streams;      // the output attached to standard output
  bool input_failed = false; // an input could not be found, opened or read: status 1
  // A Ctrl-Z ended standard input, a pipe or the like: a later "-" reads nothing.
  bool stdin_spent = false;
};

// Processes the steps of `plan`, which holds no bad option, in order: applies
// each option to `run.settings` and centres each input to the output. An
// input that cannot be opened (and passed the check) or read is reported,
// sets `run.input_failed` and is skipped. Ends the program with status 1 when
// writing to the output fails.
void run_inputs(const command_plan& plan, run_record& run);

} // namespace midline
