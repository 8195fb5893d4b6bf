// The command line read once, into the steps of the run in command-line
// order: the check pass and the run pass both walk them.
#pragma once

#include "driver/option_parser.h"

#include <cstddef>
#include <cstdint>

namespace midline {

// One thing the run does, from one argument or from the end of the command line.
struct plan_step {
  enum class kind : std::uint8_t {
    set_option,     // `change` holds for the inputs after it
    bad_option,     // an option error: nothing is read or written
    file,           // the file `argument` names is read
    standard_input, // "-", or the end of a command line that is empty or ends in an option
  };
  kind what = kind::standard_input;
  const char* argument = nullptr; // the argument the step comes from; none at the end
  const char* value = nullptr;    // the next argument, when an option took it as its value
  setting_change change{};        // for set_option
  bool unreadable = false;        // for file: the check pass found it unreadable and said so
};

struct command_plan {
  plan_step* steps = nullptr; // in command-line order
  std::size_t count = 0;
  bool option_error = false;              // some step is a bad option
  info_request info = info_request::none; // the first -h, --help or --version
};

// How many steps the plan of a command line of `argc` arguments, argument 0
// included, may take: one per argument after it, and standard input at the end.
std::size_t plan_room(int argc);

// Reads arguments 1 to argc - 1 into steps, in order: one for each option
// with the value it took, if any, and one for each operand; -h, --help and
// --version make none but set `info`, and "--" makes none and turns every
// argument after it into an operand. Adds a standard input step when there
// are no arguments or the last was read as an option or "--". `room` has
// space for plan_room(argc) steps; the plan holds them, and they point into
// `argv`. Bare -u goes back to `utf8_locale`.
command_plan read_command_line(int argc, char* const* argv, bool utf8_locale, plan_step* room);

} // namespace midline
