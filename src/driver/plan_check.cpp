#include "driver/plan_check.h"

#include <cstdio>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace midline {

namespace {

void report_option_error(const char* program_name, const char* argument) {
  std::fprintf(stderr, "%s: option error: %s\n", program_name, argument);
  std::fflush(stderr);
}

// A file operand that failed the check: missing, or there but not readable.
void report_unreadable(const char* program_name, const char* operand) {
  struct stat status {};
  if (stat(operand, &status) == -1)
    std::fprintf(stderr, "%s: can't find %s\n", program_name, operand);
  else
    std::fprintf(stderr, "%s: not allowed to read %s\n", program_name, operand);
  std::fflush(stderr);
}

} // namespace

bool check_plan(command_plan& plan, const char* program_name) {
  bool file_failed = false;
  for (plan_step& step : std::span(plan.steps, plan.count)) {
    if (step.what == plan_step::kind::bad_option) {
      report_option_error(program_name, step.argument);
    } else if (step.what == plan_step::kind::file && access(step.argument, R_OK) != 0) {
      step.unreadable = true;
      file_failed = true;
      report_unreadable(program_name, step.argument);
    }
  }
  return file_failed;
}

} // namespace midline
