// The run driver: checks the whole command line, then hands every input to the
// engine in command-line order, with the options before it in force.
#pragma once

namespace midline {

// Runs the whole program on its arguments and ends the process through exit.
[[noreturn]] void run_program(int argc, char** argv);

} // namespace midline
