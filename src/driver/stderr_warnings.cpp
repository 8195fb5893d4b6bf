/*
 * Turns the engine's warning callbacks into messages on a stdio stream, each beginning with the
 * program name. The sink holds this object's address, so the object must stay where it was built
 * while the engine uses it. Each message goes through begin_warning, which writes nothing under
 * quiet.
 */
#include "driver/stderr_warnings.h"

#include "driver/shown_text.h"

namespace midline {

namespace {

// Plain functions that cast the sink's pointer back and call the matching member.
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

stderr_warnings::stderr_warnings(const char* program_name, output_stream& output, std::FILE* to,
                                 bool quiet)
    : program_name_(program_name), output_(output), to_(to), quiet_(quiet),
      sink_{this, say_char_ignored, say_escape_ignored, say_line_overflow, say_block_too_long} {}

bool stderr_warnings::begin_warning() {
  if (quiet_)
    return false;
  // Centred text is flushed first so that the warning follows the output it concerns.
  flush_output(output_);
  std::fprintf(to_, "%s: ", program_name_);
  return true;
}

// The byte is written in octal without padding: byte 27 gives "\33".
void stderr_warnings::char_ignored(unsigned char c) {
  if (begin_warning())
    std::fprintf(to_, "\"\\%o\" char ignored.\n", static_cast<unsigned>(c));
}

void stderr_warnings::escape_ignored() {
  if (begin_warning())
    std::fputs("escape sequence ignored.\n", to_);
}

void stderr_warnings::line_overflow() {
  if (begin_warning())
    std::fputs("line overflow!\n", to_);
}

void stderr_warnings::block_too_long() {
  if (begin_warning())
    std::fputs("block too long, centred in parts.\n", to_);
}

void stderr_warnings::input_ends_at_ctrl_z(const char* name) {
  if (!begin_warning())
    return;
  put_shown(to_, name);
  std::fputs(": input ends at a Ctrl-Z.\n", to_);
}

} // namespace midline
