// The answers to --help and --version.
#pragma once

#include "driver/option_parser.h"

namespace midline {

// Writes the usage or the version, as `request` asks, to standard output and
// ends the program: with status 0, or with status 1 after a message that
// begins with `program_name` when writing failed.
[[noreturn]] void answer_info_request(info_request request, const char* program_name);

} // namespace midline
