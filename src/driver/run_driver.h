// The program as a whole: reads the command line once into a plan, reports
// every error on it, and unless an option is bad, hands every input to the
// engine in command-line order, with the options before it in force.
#pragma once

namespace midline {

// Runs the whole program on its arguments and ends the process through exit.
[[noreturn]] void run_program(int argc, char** argv);

} // namespace midline
