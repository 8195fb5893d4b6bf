// The option parser: turns option arguments into `settings`.
#pragma once

namespace midline {

// True for an argument that begins with "-" and has at least one more character.
bool is_option_argument(const char* arg);

// What an argument of exactly "--help" or "--version" asks for instead of a run.
enum class info_request { none, help, version };

// The first "--help" or "--version" among arguments 1 to argc - 1, or none.
info_request find_info_request(int argc, char* const* argv);

// Consumes the option group at `run.arg_index`: every option argument up to the
// next operand or the end of the arguments, valid or not. Each bad option sets
// `run.option_error_seen` and, while `run.report_errors` is on, is reported on
// standard error. Valid options change `settings` only when `check_only` is false.
void scan_options(bool check_only);

} // namespace midline
