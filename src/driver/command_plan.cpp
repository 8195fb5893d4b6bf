#include "driver/command_plan.h"

#include <cstring>

namespace midline {

namespace {

plan_step operand_step(const char* argument) {
  const bool standard_input = std::strcmp(argument, "-") == 0;
  return {.what = standard_input ? plan_step::kind::standard_input : plan_step::kind::file,
          .argument = argument};
}

// Adds what the option at `argv[at]` makes to `plan`; returns how many
// arguments it read, its value included. `options_end` becomes true at "--".
int add_option(command_plan& plan, int argc, char* const* argv, int at, bool utf8_locale,
               bool& options_end) {
  const char* const next = at + 1 < argc ? argv[at + 1] : nullptr;
  const option_reading reading = read_option(argv[at], next, utf8_locale);
  plan_step step{.what = plan_step::kind::set_option,
                 .argument = argv[at],
                 .value = reading.took_next ? next : nullptr};
  switch (reading.what) {
  case option_reading::kind::setting:
    step.change = reading.change;
    plan.steps[plan.count++] = step;
    break;
  case option_reading::kind::bad:
    step.what = plan_step::kind::bad_option;
    plan.steps[plan.count++] = step;
    plan.option_error = true;
    break;
  case option_reading::kind::info:
    if (plan.info == info_request::none)
      plan.info = reading.request;
    break;
  case option_reading::kind::end_of_options:
    options_end = true;
    break;
  }
  return reading.took_next ? 2 : 1;
}

} // namespace

std::size_t plan_room(int argc) {
  return argc < 1 ? 1 : static_cast<std::size_t>(argc);
}

command_plan read_command_line(int argc, char* const* argv, bool utf8_locale, plan_step* room) {
  command_plan plan{.steps = room};
  bool options_end = false;
  // Standard input is read once more after the last option, so that options
  // alone apply to it, and when there are no arguments at all.
  bool read_standard_input = true;
  for (int i = 1; i < argc;) {
    read_standard_input = !options_end && is_option_argument(argv[i]);
    if (read_standard_input) {
      i += add_option(plan, argc, argv, i, utf8_locale, options_end);
    } else {
      plan.steps[plan.count++] = operand_step(argv[i]);
      ++i;
    }
  }
  if (read_standard_input)
    plan.steps[plan.count++] = {.what = plan_step::kind::standard_input};
  return plan;
}

} // namespace midline
