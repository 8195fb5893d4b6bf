#include "driver/command_plan.h"

#include <cstring>

namespace midline {

namespace {

plan_step option_step(const char* argument, bool utf8_locale) {
  plan_step step{.what = plan_step::kind::set_option, .argument = argument};
  if (!parse_option(argument + 1, utf8_locale, step.change))
    step = {.what = plan_step::kind::bad_option, .argument = argument};
  return step;
}

plan_step operand_step(const char* argument) {
  const bool standard_input = std::strcmp(argument, "-") == 0;
  return {.what = standard_input ? plan_step::kind::standard_input : plan_step::kind::file,
          .argument = argument};
}

// Standard input is read once more after the last option, so that options
// alone apply to it, and when there are no arguments at all.
bool ends_reading_standard_input(int argc, char* const* argv) {
  return argc < 2 || is_option_argument(argv[argc - 1]);
}

} // namespace

std::size_t plan_room(int argc) {
  return argc < 1 ? 1 : static_cast<std::size_t>(argc);
}

command_plan read_command_line(int argc, char* const* argv, bool utf8_locale, plan_step* room) {
  command_plan plan{.steps = room};
  for (int i = 1; i < argc; ++i) {
    const char* const argument = argv[i];
    const plan_step step =
        is_option_argument(argument) ? option_step(argument, utf8_locale) : operand_step(argument);
    plan.option_error = plan.option_error || step.what == plan_step::kind::bad_option;
    plan.steps[plan.count++] = step;
  }
  if (ends_reading_standard_input(argc, argv))
    plan.steps[plan.count++] = {.what = plan_step::kind::standard_input};
  return plan;
}

} // namespace midline
