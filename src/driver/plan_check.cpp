#include "driver/plan_check.h"

#include "driver/shown_text.h"

#include <cstdio>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace midline {

namespace {

// Writes "NAME: WHAT TEXT" and a line end, TEXT shown safely, and flushes
// it; a VALUE, when there is one, follows TEXT after a blank.
void report_about(const char* program_name, const char* what, const char* text,
                  const char* value = nullptr) {
  std::fprintf(stderr, "%s: %s", program_name, what);
  put_shown(stderr, text);
  if (value != nullptr) {
    std::fputc(' ', stderr);
    put_shown(stderr, value);
  }
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// A file operand that failed the check: missing, or there but not readable.
void report_unreadable(const char* program_name, const char* operand) {
  struct stat status {};
  const bool exists = stat(operand, &status) == 0;
  report_about(program_name, exists ? "not allowed to read " : "can't find ", operand);
}

} // namespace

bool check_plan(command_plan& plan, const char* program_name) {
  bool file_failed = false;
  for (plan_step& step : std::span(plan.steps, plan.count)) {
    if (step.what == plan_step::kind::bad_option) {
      report_about(program_name, "option error: ", step.argument, step.value);
    } else if (step.what == plan_step::kind::file && access(step.argument, R_OK) != 0) {
      step.unreadable = true;
      file_failed = true;
      report_unreadable(program_name, step.argument);
    }
  }
  return file_failed;
}

} // namespace midline
