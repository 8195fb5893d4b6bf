// The statuses the program ends with; the invoking system receives their
// low 8 bits.
#pragma once

namespace midline {

inline constexpr int exit_success = 0;
inline constexpr int exit_input_failure = 1;  // an input could not be found, opened or read
inline constexpr int exit_write_error = 1;    // writing to standard output failed
inline constexpr int exit_not_performed = -2; // an option error prevented the run (254)

} // namespace midline
