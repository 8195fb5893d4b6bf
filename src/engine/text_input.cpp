#include "engine/text_input.h"

#include <cerrno>
#include <unistd.h>

namespace midline {

input_stream input;

namespace {

void forget_buffered() {
  input.pos = 0;
  input.end = 0;
  input.at_end = false;
  input.error = 0;
  input.carried = -1;
}

} // namespace

void attach_input(int fd) {
  input.fd = fd;
  forget_buffered();
}

void rewind_input() {
  (void)lseek(input.fd, 0, SEEK_SET);
  forget_buffered();
}

bool refill_input() {
  input.pos = 0;
  input.end = 0;
  if (input.at_end)
    return false;
  for (;;) {
    const ssize_t n = read(input.fd, input.buffer, input_buffer_size);
    if (n > 0) {
      input.end = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      input.error = errno;
    input.at_end = true;
    return false;
  }
}

int resolve_cr() {
  if (input.pos == input.end && !refill_input())
    return '\r';
  if (input.buffer[input.pos] != '\n')
    return '\r';
  ++input.pos;
  return '\n';
}

void end_input_at_ctrl_z() {
  input.pos = input.end;
  input.at_end = true;
}

} // namespace midline
