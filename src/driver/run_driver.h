// The run driver: checks the whole command line, then hands every input to the
// engine in command-line order, with the options before it in force.
#pragma once

#include <cstdint>

namespace midline {

// How errors are handled: fixed when the program is built.
struct error_policy_constants {
  std::int16_t abort_on_option_error = 1; // an option error prevents the run
  std::int16_t stop_on_option_error = 0;  // an option error met in the run pass stops it
  std::int16_t abort_on_file_error = 0;   // a file error prevents the run
  std::int16_t stop_on_file_error = 0;    // a file error met in the run pass stops it
  std::int16_t stop_status_bias = 0;      // a stop ends with status -1 minus this
};

inline constexpr error_policy_constants error_policy{};

// Exit statuses; the invoking system receives their low 8 bits.
inline constexpr int exit_success = 0;
inline constexpr int exit_input_failure = 1;  // an input could not be found, opened or read
inline constexpr int exit_write_error = 1;    // writing to standard output failed
inline constexpr int exit_not_performed = -2; // an option error prevented the run (254)
inline constexpr int exit_stopped = -1;       // less the stop status bias (255 with none)

// Runs the whole program on its arguments and ends the process through exit.
[[noreturn]] void run_program(int argc, char** argv);

} // namespace midline
