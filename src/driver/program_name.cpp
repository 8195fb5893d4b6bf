/*
 * Picks the name every message begins with from argument 0.
 */
#include "driver/program_name.h"

namespace midline {

const char* program_name(int argc, char* const* argv) {
  if (argc < 1)
    return "midline";
  const char* const arg0 = argv[0];
  const char* name = arg0;
  for (const char* p = arg0; *p != '\0'; ++p) {
    // A slash counts only when a character follows it: "/usr/bin/midline" gives "midline".
    if (p > arg0 && p[-1] == '/')
      name = p;
  }
  return name;
}

} // namespace midline
