// The option parser: turns option arguments into `settings`.
#pragma once

namespace midline {

// True for an argument that begins with "-" and has at least one more character.
bool is_option_argument(const char* arg);

// Consumes the option group at `run.arg_index`: every option argument up to the
// next operand or the end of the arguments, valid or not. Each bad option sets
// `run.option_error_seen` and, while `run.report_errors` is on, is reported on
// standard error. Valid options change `settings` only when `check_only` is false.
void scan_options(bool check_only);

} // namespace midline
