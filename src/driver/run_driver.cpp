#include "driver/run_driver.h"

#include "driver/command_plan.h"
#include "driver/exit_status.h"
#include "driver/info_answer.h"
#include "driver/locale_choice.h"
#include "driver/option_parser.h"
#include "driver/plan_check.h"
#include "driver/program_name.h"
#include "driver/run_pass.h"
#include "driver/shown_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

namespace midline {

namespace {

// Memory for the whole run, freed by exit. malloc rather than new keeps the
// C++ runtime out of the program.
void* run_memory(std::size_t size, int argc, char** argv) {
  void* const memory = std::malloc(size);
  if (memory == nullptr) {
    const int error = errno;
    put_shown(stderr, argc > 0 ? argv[0] : "midline");
    std::fprintf(stderr, ": %s\n", std::strerror(error));
    std::exit(exit_input_failure);
  }
  return memory;
}

// Standard error is written a line at a time, so that a message put together
// from several pieces still reaches it in one write.
void buffer_messages(int argc, char** argv) {
  constexpr std::size_t size = 4096;
  std::setvbuf(stderr, static_cast<char*>(run_memory(size, argc, argv)), _IOLBF, size);
}

// The name that begins every message, shown safely.
const char* shown_program_name(int argc, char** argv) {
  const char* const name = program_name(argc, argv);
  return show_into(name, static_cast<char*>(run_memory(shown_room(name), argc, argv)));
}

[[noreturn]] void end_not_performed(const char* program_name) {
  std::fprintf(stderr, "%s: not performed.\n", program_name);
  std::exit(exit_not_performed);
}

} // namespace

void run_program(int argc, char** argv) {
  buffer_messages(argc, argv);
  auto* const room =
      static_cast<plan_step*>(run_memory(plan_room(argc) * sizeof(plan_step), argc, argv));
  run_streams& streams = *new (run_memory(sizeof(run_streams), argc, argv)) run_streams;
  const char* const name = shown_program_name(argc, argv);
  const bool utf8_locale = locale_names_utf8();
  command_plan plan = read_command_line(argc, argv, utf8_locale, room);
  if (plan.info != info_request::none)
    answer_info_request(plan.info, name);
  const bool file_failed = check_plan(plan, name);
  if (plan.option_error)
    end_not_performed(name);
  attach_output(streams.output, STDOUT_FILENO);
  run_record run{.program_name = name,
                 .settings = {.engine = {.utf8 = utf8_locale}},
                 .streams = streams,
                 .input_failed = file_failed};
  run_inputs(plan, run);
  std::exit(run.input_failed ? exit_input_failure : exit_success);
}

} // namespace midline
