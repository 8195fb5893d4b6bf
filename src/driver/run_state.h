// What the run driver owns for the whole run: the argument cursor, the error
// flags, the name that begins every diagnostic, and the settings it hands to
// the engine for every input.
#pragma once

#include "engine/settings.h"

namespace midline {

struct run_state {
  int arg_count = 0;
  char** args = nullptr;
  int arg_index = 0;                 // next argument to examine
  const char* current_arg = nullptr; // the argument being examined, a reference into `args`
  const char* program_name = "midline";
  bool input_is_stdin = false;  // the current input is standard input
  const char* input_name = "-"; // operand that named the current input, "-" for standard input
  bool report_errors = false;   // scans write a diagnostic for each error they meet
  bool option_error_seen = false;
  bool file_error_seen = false;
  bool* failed_check = nullptr; // by argument index: the file operands the check pass failed
  bool input_failed = false;    // an input could not be found, opened or read: status 1
  bool utf8_locale = false;     // the locale names UTF-8: the mode that bare -u restores
};

extern run_state run;

// Set by the option parser in the run pass, never reset between inputs.
extern option_settings settings;

} // namespace midline
