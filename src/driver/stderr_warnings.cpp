#include "driver/stderr_warnings.h"

namespace midline {

// Not flushed: standard error is unbuffered on a terminal, and elsewhere the
// warnings go out with the next flush.
stderr_warnings::stderr_warnings(const char* program_name, std::FILE* to)
    : program_name_(program_name),
      to_(to), sink_{this,
                     [](void* self, unsigned char c) {
                       const auto* w = static_cast<const stderr_warnings*>(self);
                       std::fprintf(w->to_, "%s: \"\\%o\" char ignored.\n", w->program_name_,
                                    static_cast<unsigned>(c));
                     },
                     [](void* self) {
                       const auto* w = static_cast<const stderr_warnings*>(self);
                       std::fprintf(w->to_, "%s: line overflow!\n", w->program_name_);
                     }} {}

} // namespace midline
