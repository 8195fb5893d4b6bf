// The engine's warnings, worded for the user: one line each on standard
// error (or the stream given), beginning with the program's name.
#pragma once

#include "engine/warning_sink.h"

#include <cstdio>

namespace midline {

class stderr_warnings {
public:
  explicit stderr_warnings(const char* program_name, std::FILE* to = stderr);
  stderr_warnings(const stderr_warnings&) = delete;
  stderr_warnings& operator=(const stderr_warnings&) = delete;

  // The sink to hand to the engine; it reports to this object.
  warning_sink& sink() { return sink_; }

private:
  const char* program_name_;
  std::FILE* to_;
  warning_sink sink_;
};

} // namespace midline
