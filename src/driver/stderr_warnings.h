// The warnings about an input, the engine's and the driver's, worded for the
// user: one line each
// on standard error (or the stream given), beginning with the program's name,
// after whatever output came before them has been written out; none at all
// when quiet.
#pragma once

#include "engine/io/text_output.h"
#include "engine/warning_sink.h"

#include <cstdio>

namespace midline {

class stderr_warnings {
public:
  stderr_warnings(const char* program_name, output_stream& output, std::FILE* to = stderr,
                  bool quiet = false);
  stderr_warnings(const stderr_warnings&) = delete;
  stderr_warnings& operator=(const stderr_warnings&) = delete;

  // The sink to hand to the engine; it reports to this object.
  warning_sink& sink() { return sink_; }

  void char_ignored(unsigned char c);
  void escape_ignored();
  void line_overflow();
  void block_too_long();
  // A Ctrl-Z ended the input that `name` names, and hid text after it.
  void input_ends_at_ctrl_z(const char* name);

private:
  // Every warning begins here: writes out the output before it, then the
  // program's name. False, with nothing written, when quiet.
  bool begin_warning();

  const char* program_name_;
  output_stream& output_;
  std::FILE* to_;
  bool quiet_;
  warning_sink sink_;
};

} // namespace midline
