// Fuzzes the option parser with arbitrary argument vectors: the fuzz input,
// split on NUL, gives arguments 1 and on. The option group at argument 1 is
// scanned in check mode and in run mode, each with reporting off and on, and
// one argument at a time; the scans must agree with one another. A --help or
// --version anywhere must be found, the first of them, and only those words.

#include "driver/option_parser.h"
#include "driver/run_state.h"
#include "engine/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using midline::option_settings;
using midline::run;
using midline::settings;

FILE* harness_report = nullptr; // standard error as it was before the scans' was redirected

// Every field away from its default, so that a scan that resets one shows.
option_settings start_settings() {
  option_settings s;
  s.indent = 7;
  s.indent_from_text = true;
  s.width = 40;
  s.first_line = 3;
  s.line_count = 9;
  s.fit_terminal = true;
  s.utf8 = true;
  s.ambiguous_wide = true;
  s.keep_escapes = true;
  s.clusters = true;
  s.block_mode = option_settings::blocks::whole_range;
  return s;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(harness_report, "option parser invariant violated: %s\n", what);
  std::abort();
}

bool operator==(const option_settings& a, const option_settings& b) {
  return a.indent == b.indent && a.indent_from_text == b.indent_from_text && a.width == b.width &&
         a.first_line == b.first_line && a.line_count == b.line_count &&
         a.fit_terminal == b.fit_terminal && a.utf8 == b.utf8 &&
         a.ambiguous_wide == b.ambiguous_wide && a.keep_escapes == b.keep_escapes &&
         a.clusters == b.clusters && a.block_mode == b.block_mode;
}

struct scan_result {
  int arg_index = 0;
  bool error = false;
  option_settings settings;
  std::string report; // what the scan wrote to standard error
};

// Runs scan_options from argument 1 with `start` in force, capturing its diagnostics.
scan_result scan(std::vector<char*>& argv, bool check_only, bool report_errors,
                 const option_settings& start) {
  settings = start;
  run.arg_count = static_cast<int>(argv.size());
  run.args = argv.data();
  run.arg_index = 1;
  run.report_errors = report_errors;
  run.option_error_seen = false;
  char* buffer = nullptr;
  std::size_t length = 0;
  FILE* const quiet = stderr;
  stderr = open_memstream(&buffer, &length);
  if (stderr == nullptr)
    fail("cannot capture standard error");
  midline::scan_options(check_only);
  std::fclose(stderr);
  stderr = quiet;
  scan_result result{run.arg_index, run.option_error_seen, settings, std::string(buffer, length)};
  std::free(buffer);
  return result;
}

// Index of the first argument from 1 on that is no option argument, or the count.
int group_end(const std::vector<char*>& argv) {
  int i = 1;
  while (i < static_cast<int>(argv.size()) && argv[i][0] == '-' && argv[i][1] != '\0')
    ++i;
  return i;
}

void check_scan(const scan_result& r, int expected_end, const scan_result& reference) {
  if (r.arg_index != expected_end)
    fail("arg_index does not end at the first non-option argument");
  if (r.error != reference.error)
    fail("the error flag differs between scans of the same arguments");
}

// Each argument of the group scanned alone, in order, in run mode: its error
// flag and message, and the settings that applying the group so far gives.
struct single_scans {
  bool any_error = false;
  std::string reports;
  option_settings settings;
};

single_scans scan_one_by_one(const std::vector<char*>& argv, int end) {
  single_scans singles{false, {}, start_settings()};
  for (int i = 1; i < end; ++i) {
    std::vector<char*> alone{argv[0], argv[static_cast<std::size_t>(i)]};
    const scan_result r = scan(alone, false, true, singles.settings);
    const std::string message = std::string("midline: option error: ") + argv[i] + "\n";
    if (r.report != (r.error ? message : ""))
      fail("an option error is not reported by its one message");
    singles.any_error = singles.any_error || r.error;
    singles.reports += r.report;
    singles.settings = r.settings;
  }
  return singles;
}

void check_info_request(const std::vector<char*>& argv) {
  using midline::info_request;
  info_request first = info_request::none;
  for (std::size_t i = argv.size(); i-- > 1;) {
    const std::string_view arg = argv[i];
    if (arg == "--help")
      first = info_request::help;
    else if (arg == "--version")
      first = info_request::version;
  }
  if (midline::find_info_request(static_cast<int>(argv.size()), argv.data()) != first)
    fail("--help or --version found where it is not the first of them");
}

std::vector<std::string> split_on_nul(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  for (std::size_t nul = bytes.find('\0'); nul != std::string_view::npos;
       at = nul + 1, nul = bytes.find('\0', at))
    args.emplace_back(bytes.substr(at, nul - at));
  args.emplace_back(bytes.substr(at));
  return args;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  harness_report = stderr;
  stderr = std::fopen("/dev/null", "w");
  if (stderr == nullptr)
    fail("cannot open /dev/null");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = split_on_nul(data, size);
  std::vector<char*> argv{const_cast<char*>("midline")};
  for (auto& arg : args)
    argv.push_back(arg.data());
  run.program_name = "midline";
  const int end = group_end(argv);
  const option_settings start = start_settings();

  const scan_result check_quiet = scan(argv, true, false, start);
  const scan_result check_loud = scan(argv, true, true, start);
  const scan_result run_quiet = scan(argv, false, false, start);
  const scan_result run_loud = scan(argv, false, true, start);
  for (const auto* r : {&check_quiet, &check_loud, &run_quiet, &run_loud})
    check_scan(*r, end, check_quiet);
  if (!(check_quiet.settings == start) || !(check_loud.settings == start))
    fail("check mode changed the settings");
  if (!check_quiet.report.empty() || !run_quiet.report.empty())
    fail("a scan wrote a diagnostic with reporting off");
  if (check_loud.report != run_loud.report)
    fail("check mode and run mode report differently");

  check_info_request(argv);

  const single_scans singles = scan_one_by_one(argv, end);
  if (singles.any_error != check_quiet.error || singles.reports != check_loud.report)
    fail("the group's errors are not those of its arguments one by one");
  // What a run pass leaves after an option error is never used.
  if (!run_quiet.error &&
      !(run_quiet.settings == singles.settings && run_loud.settings == singles.settings))
    fail("the run pass does not apply the group's options in order");
  return 0;
}
