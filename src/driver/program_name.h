// The name that begins every message the program writes.
#pragma once

namespace midline {

// The text of argument 0 after its last "/" that is followed by something
// (all of it when there is none); "midline" when there is no argument 0,
// as an empty argument vector allows. The result points into `argv`.
const char* program_name(int argc, char* const* argv);

} // namespace midline
