#include "driver/run_driver.h"

#include "driver/command_plan.h"
#include "driver/exit_status.h"
#include "driver/info_answer.h"
#include "driver/locale_choice.h"
#include "driver/option_parser.h"
#include "driver/program_name.h"
#include "driver/run_state.h"
#include "driver/stderr_warnings.h"
#include "driver/terminal_width.h"
#include "engine/stream_schedule.h"
#include "engine/text_input.h"
#include "engine/text_output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace midline {

namespace {

constexpr char bel = '\a';

// The streams of the whole run: one input at a time, one output.
input_stream input;
output_stream output;
engine_options options;

bool stdin_is_terminal() {
  return isatty(STDIN_FILENO) != 0;
}

// Whatever a message on standard error follows must have appeared before it.
void flush_before_message() {
  flush_output(output);
}

// Reads of anything but a regular file may wait for more input: what was
// centred so far must not be held back meanwhile.
output_stream* flush_before_reading(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? nullptr : &output;
}

// A file operand that failed the check: missing, or there but not readable.
void report_unreadable(const char* operand) {
  struct stat status {};
  if (stat(operand, &status) == -1)
    std::fprintf(stderr, "%s: can't find %s\n", run.program_name, operand);
  else
    std::fprintf(stderr, "%s: not allowed to read %s\n", run.program_name, operand);
  std::fflush(stderr);
}

void report_option_error(const char* argument) {
  std::fprintf(stderr, "%s: option error: %s\n", run.program_name, argument);
  std::fflush(stderr);
}

void report_read_failure(const char* name, int error) {
  run.input_failed = true;
  flush_before_message();
  std::fprintf(stderr, "%s: can't read %s: %s\n", run.program_name, name, std::strerror(error));
  std::fflush(stderr);
}

// A failed read ends the input like its end; the user still hears of it.
void report_read_error() {
  if (input.error != 0)
    report_read_failure(run.input_name, input.error);
}

[[noreturn]] void end_on_write_error() {
  std::fprintf(stderr, "%s: write error: %s\n", run.program_name, std::strerror(output.error));
  std::exit(exit_write_error);
}

// Processes the current input to its end, then rewinds standard input or
// closes a file, and flushes standard output. Ends the program with status 1
// when writing to standard output failed.
void process_stream() {
  const bool from_stdin = run.input_is_stdin;
  if (from_stdin && stdin_is_terminal()) {
    flush_before_message();
    std::fprintf(stderr, "%c%s: start typing.\n", bel, run.program_name);
  }
  stderr_warnings warnings(run.program_name, output);
  // -t1 centres within the terminal's width, found afresh for every input;
  // -l stays what it was, for the inputs after -t0.
  const std::int16_t chosen_width = settings.width;
  if (settings.fit_terminal)
    if (const std::int16_t width = terminal_width(); width > 0)
      settings.width = width;
  const schedule_result result = run_schedule(input, output, settings, warnings.sink(), options);
  settings.width = chosen_width;
  if (result.indent_taken) {
    settings.indent = result.indent;
    settings.indent_from_text = false;
  }
  report_read_error();
  if (from_stdin)
    rewind_input(input);
  else
    close(input.fd);
  flush_output(output);
  if (output_failed(output))
    end_on_write_error();
}

void process_standard_input() {
  run.input_is_stdin = true;
  run.input_name = "-";
  attach_input(input, STDIN_FILENO, flush_before_reading(STDIN_FILENO));
  process_stream();
}

void process_file(const plan_step& step) {
  const int fd = open(step.argument, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // One that failed the check was reported then; one that passed it (and
    // was deleted meanwhile, or met the limit of open files) is reported now.
    if (!step.unreadable)
      report_read_failure(step.argument, errno);
    return;
  }
  run.input_is_stdin = false;
  run.input_name = step.argument;
  attach_input(input, fd, flush_before_reading(fd));
  process_stream();
}

// Reports every option error and every file operand that cannot be read, in
// command-line order, and marks those files in the plan.
void check_pass(command_plan& plan) {
  for (plan_step& step : std::span(plan.steps, plan.count)) {
    if (step.what == plan_step::kind::bad_option) {
      report_option_error(step.argument);
    } else if (step.what == plan_step::kind::file && access(step.argument, R_OK) != 0) {
      step.unreadable = true;
      run.input_failed = true;
      report_unreadable(step.argument);
    }
  }
}

// Processes the inputs in order, each with the options before it in force.
// A plan with a bad option never comes here. Files that cannot be opened are
// skipped; they never stop the run.
void run_pass(const command_plan& plan) {
  for (const plan_step& step : std::span(plan.steps, plan.count)) {
    if (step.what == plan_step::kind::set_option)
      apply_setting(step.change, settings);
    else if (step.what == plan_step::kind::file)
      process_file(step);
    else if (step.what == plan_step::kind::standard_input)
      process_standard_input();
  }
}

} // namespace

void run_program(int argc, char** argv) {
  // Freed by exit; malloc rather than a container keeps the C++ runtime out.
  auto* const room = static_cast<plan_step*>(std::malloc(plan_room(argc) * sizeof(plan_step)));
  if (room == nullptr) {
    std::perror(argc > 0 ? argv[0] : "midline");
    std::exit(exit_input_failure);
  }
  run.program_name = program_name(argc, argv);
  if (const info_request request = find_info_request(argc, argv); request != info_request::none)
    answer_info_request(request, run.program_name);
  const bool utf8_locale = locale_names_utf8();
  settings.utf8 = utf8_locale;
  command_plan plan = read_command_line(argc, argv, utf8_locale, room);
  check_pass(plan);
  if (plan.option_error) {
    std::fprintf(stderr, "%s: not performed.\n", run.program_name);
    std::exit(exit_not_performed);
  }
  run_pass(plan);
  std::exit(run.input_failed ? exit_input_failure : exit_success);
}

} // namespace midline
