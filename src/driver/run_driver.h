// The run driver: checks the whole command line, then hands every input to the
// engine in command-line order, with the options before it in force.
#pragma once

namespace midline {

// Exit statuses; the invoking system receives their low 8 bits.
inline constexpr int exit_success = 0;
inline constexpr int exit_input_failure = 1;  // an input could not be found, opened or read
inline constexpr int exit_write_error = 1;    // writing to standard output failed
inline constexpr int exit_not_performed = -2; // an option error prevented the run (254)

// Runs the whole program on its arguments and ends the process through exit.
[[noreturn]] void run_program(int argc, char** argv);

} // namespace midline
