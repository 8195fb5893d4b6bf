// The engine's warnings, worded for the user: one line each on standard
// error (or the stream given), beginning with the program's name, after
// whatever output came before them has been written out.
#pragma once

#include "engine/io/text_output.h"
#include "engine/warning_sink.h"

#include <cstdio>

namespace midline {

class stderr_warnings {
public:
  stderr_warnings(const char* program_name, output_stream& output, std::FILE* to = stderr);
  stderr_warnings(const stderr_warnings&) = delete;
  stderr_warnings& operator=(const stderr_warnings&) = delete;

  // The sink to hand to the engine; it reports to this object.
  warning_sink& sink() { return sink_; }

  void char_ignored(unsigned char c);
  void escape_ignored();
  void line_overflow();
  void block_too_long();

private:
  const char* program_name_;
  output_stream& output_;
  std::FILE* to_;
  warning_sink sink_;
};

} // namespace midline
