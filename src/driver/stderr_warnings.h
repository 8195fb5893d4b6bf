// The engine's warnings, worded for the user: one line each on standard
// error (or the stream given), beginning with the program's name.
#pragma once

#include "engine/warning_sink.h"

#include <cstdio>

namespace midline {

class stderr_warnings final : public warning_sink {
public:
  explicit stderr_warnings(const char* program_name, std::FILE* to = stderr)
      : program_name_(program_name), to_(to) {}

  void char_ignored(unsigned char c) override;
  void line_overflow() override;

private:
  const char* program_name_;
  std::FILE* to_;
};

} // namespace midline
