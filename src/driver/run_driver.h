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

// Runs the whole program on its arguments and ends the process through exit.
[[noreturn]] void run_program(int argc, char** argv);

// Sets `run.program_name` from argument 0 (the text after its last "/" that is
// followed by something; "midline" when there is no argument 0) and advances
// `run.arg_index`.
void set_program_name();

// Consumes the operand group at `run.arg_index`. With `check_only` the file
// operands are only tested for read access; otherwise every input of the group
// is opened and processed. At the end of the arguments, the run pass reads
// standard input instead.
void scan_files(bool check_only);

// Processes the current input to its end, then rewinds standard input or
// closes a file, and flushes standard output. Ends the program with status 1
// when writing to standard output failed.
void process_stream();

// True when standard input is a terminal.
bool stdin_is_terminal();

} // namespace midline
