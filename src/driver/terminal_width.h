// The width of the terminal that the output is shown in, for -t1.
#pragma once

#include <cstdint>

namespace midline {

// The first of these that gives a number from 1 to 32767: the environment
// variable COLUMNS, when it holds only decimal digits; the column count of
// standard output, when it is a terminal; that of the controlling terminal.
// 0 when none does.
std::int16_t terminal_width();

} // namespace midline
