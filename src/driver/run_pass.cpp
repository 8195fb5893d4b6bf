#include "driver/run_pass.h"

#include "driver/ctrl_z_end.h"
#include "driver/exit_status.h"
#include "driver/shown_text.h"
#include "driver/stderr_warnings.h"
#include "driver/terminal_width.h"
#include "engine/schedule/stream_schedule.h"

#include <cerrno>
#include <cstdint>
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

bool stdin_is_terminal() {
  return isatty(STDIN_FILENO) != 0;
}

// Whatever a message on standard error follows must have appeared before it.
void flush_before_message(run_record& run) {
  flush_output(run.streams.output);
}

// Reads of anything but a regular file may wait for more input: what was
// centred so far must not be held back meanwhile.
output_stream* flush_before_reading(int fd, output_stream& output) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? nullptr : &output;
}

void report_read_failure(run_record& run, const char* name, int error) {
  run.input_failed = true;
  flush_before_message(run);
  std::fprintf(stderr, "%s: can't read ", run.program_name);
  put_shown(stderr, name);
  std::fprintf(stderr, ": %s\n", std::strerror(error));
  std::fflush(stderr);
}

// A failed read ends the input like its end; the user still hears of it.
void report_read_error(run_record& run, const char* name) {
  if (run.streams.input.error != 0)
    report_read_failure(run, name, run.streams.input.error);
}

[[noreturn]] void end_on_write_error(const run_record& run) {
  std::fprintf(stderr, "%s: write error: %s\n", run.program_name,
               std::strerror(run.streams.output.error));
  std::exit(exit_write_error);
}

// The settings the engine gets for the next input: -t1 centres within the
// terminal's width, found afresh for every input, while -l stays what it was,
// for the inputs after -t0.
option_settings settings_for_input(const option_settings& settings) {
  option_settings given = settings;
  if (settings.fit_terminal)
    if (const std::int16_t width = terminal_width(); width > 0)
      given.width = width;
  return given;
}

// Centres the attached input to its end, its warnings to `warnings`; a
// margin that -ii took from its text holds for the inputs after it.
void centre_input(run_record& run, stderr_warnings& warnings) {
  option_settings& settings = run.settings.engine;
  const schedule_result result =
      run_schedule(run.streams.input, run.streams.output, settings_for_input(settings),
                   warnings.sink(), engine_options{});
  if (result.indent_taken) {
    settings.indent = result.indent;
    settings.indent_from_text = false;
  }
}

// Rewinds standard input, which a Ctrl-Z in a pipe spends for the rest of the
// run, or closes a file.
void finish_input(run_record& run, bool from_stdin) {
  if (!from_stdin) {
    close(run.streams.input.fd);
    return;
  }
  run.stdin_spent = run.stdin_spent || ctrl_z_ends_for_good(run.streams.input);
  rewind_input(run.streams.input);
}

// Processes the attached input, which `name` names, to its end, with its
// warnings quiet under -q1, and says when a Ctrl-Z hid text of it; then
// rewinds standard input or closes a file, and flushes the output. Ends the
// program with status 1 when writing to it failed.
void process_stream(run_record& run, const char* name, bool from_stdin) {
  if (from_stdin && stdin_is_terminal()) {
    flush_before_message(run);
    std::fprintf(stderr, "%c%s: start typing.\n", bel, run.program_name);
  }
  stderr_warnings warnings(run.program_name, run.streams.output, stderr, run.settings.quiet);
  centre_input(run, warnings);
  if (ctrl_z_hides_text(run.streams.input))
    warnings.input_ends_at_ctrl_z(name);
  report_read_error(run, name);
  finish_input(run, from_stdin);
  flush_output(run.streams.output);
  if (output_failed(run.streams.output))
    end_on_write_error(run);
}

void process_standard_input(run_record& run) {
  attach_input(run.streams.input, STDIN_FILENO,
               flush_before_reading(STDIN_FILENO, run.streams.output));
  if (run.stdin_spent)
    end_input_at(run.streams.input, 0); // the Ctrl-Z met before still ends it
  process_stream(run, "-", true);
}

void process_file(run_record& run, const plan_step& step) {
  const int fd = open(step.argument, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // One that failed the check was reported then; one that passed it (and
    // was deleted meanwhile, or met the limit of open files) is reported now.
    if (!step.unreadable)
      report_read_failure(run, step.argument, errno);
    return;
  }
  attach_input(run.streams.input, fd, flush_before_reading(fd, run.streams.output));
  process_stream(run, step.argument, false);
}

} // namespace

void run_inputs(const command_plan& plan, run_record& run) {
  for (const plan_step& step : std::span(plan.steps, plan.count)) {
    if (step.what == plan_step::kind::set_option)
      apply_setting(step.change, run.settings);
    else if (step.what == plan_step::kind::file)
      process_file(run, step);
    else if (step.what == plan_step::kind::standard_input)
      process_standard_input(run);
  }
}

} // namespace midline
