// The check pass: before anything is read or written, every error on the
// command line reported, in command-line order.
#pragma once

#include "driver/command_plan.h"

namespace midline {

// Tests each file operand of `plan` for read access and marks those that fail
// `unreadable`; reports them and every bad option, with the value it took on standard error, each
// message beginning with `program_name`, in command-line order. True when
// some file operand failed.
bool check_plan(command_plan& plan, const char* program_name);

} // namespace midline
