// What the run driver owns for the whole run: the name that begins every
// diagnostic, the current input, and the settings it hands to the engine for
// every input.
#pragma once

#include "engine/settings.h"

namespace midline {

struct run_state {
  const char* program_name = "midline";
  bool input_is_stdin = false;  // the current input is standard input
  const char* input_name = "-"; // operand that named the current input, "-" for standard input
  bool input_failed = false;    // an input could not be found, opened or read: status 1
};

extern run_state run;

// Changed by the options in the run pass, never reset between inputs.
extern option_settings settings;

} // namespace midline
