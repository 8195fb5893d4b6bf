#include "driver/stderr_warnings.h"

namespace midline {

namespace {

void say_char_ignored(void* self, unsigned char c) {
  static_cast<stderr_warnings*>(self)->char_ignored(c);
}

void say_escape_ignored(void* self) {
  static_cast<stderr_warnings*>(self)->escape_ignored();
}

void say_line_overflow(void* self) {
  static_cast<stderr_warnings*>(self)->line_overflow();
}

void say_block_too_long(void* self) {
  static_cast<stderr_warnings*>(self)->block_too_long();
}

} // namespace

stderr_warnings::stderr_warnings(const char* program_name, output_stream& output, std::FILE* to)
    : program_name_(program_name), output_(output),
      to_(to), sink_{this, say_char_ignored, say_escape_ignored, say_line_overflow,
                     say_block_too_long} {}

void stderr_warnings::char_ignored(unsigned char c) {
  flush_output(output_);
  std::fprintf(to_, "%s: \"\\%o\" char ignored.\n", program_name_, static_cast<unsigned>(c));
}

void stderr_warnings::escape_ignored() {
  flush_output(output_);
  std::fprintf(to_, "%s: escape sequence ignored.\n", program_name_);
}

void stderr_warnings::line_overflow() {
  flush_output(output_);
  std::fprintf(to_, "%s: line overflow!\n", program_name_);
}

void stderr_warnings::block_too_long() {
  flush_output(output_);
  std::fprintf(to_, "%s: block too long, centred in parts.\n", program_name_);
}

} // namespace midline
