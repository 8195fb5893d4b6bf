#include "driver/stderr_warnings.h"

namespace midline {

// Not flushed: standard error is unbuffered on a terminal, and elsewhere the
// warnings go out with the next flush.
void stderr_warnings::char_ignored(unsigned char c) {
  std::fprintf(to_, "%s: \"\\%o\" char ignored.\n", program_name_, static_cast<unsigned>(c));
}

void stderr_warnings::line_overflow() {
  std::fprintf(to_, "%s: line overflow!\n", program_name_);
}

} // namespace midline
