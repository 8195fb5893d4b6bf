#include "engine/text_input.h"

#include <cerrno>
#include <unistd.h>

namespace midline {

namespace {

void forget_buffered(input_stream& in) {
  in.pos = 0;
  in.end = 0;
  in.at_end = false;
  in.error = 0;
  in.carried = -1;
  in.crlf = false;
}

} // namespace

void attach_input(input_stream& in, int fd, output_stream* flush_before_read) {
  in.fd = fd;
  in.flush_before_read = flush_before_read;
  forget_buffered(in);
}

void rewind_input(input_stream& in) {
  (void)lseek(in.fd, 0, SEEK_SET);
  forget_buffered(in);
}

bool refill_input(input_stream& in) {
  in.pos = 0;
  in.end = 0;
  if (in.at_end)
    return false;
  if (in.flush_before_read != nullptr)
    flush_output(*in.flush_before_read);
  for (;;) {
    const ssize_t n = read(in.fd, in.buffer, input_buffer_size);
    if (n > 0) {
      in.end = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      in.error = errno;
    in.at_end = true;
    return false;
  }
}

int resolve_cr(input_stream& in) {
  if (in.pos == in.end && !refill_input(in))
    return carriage_return;
  if (in.buffer[in.pos] != line_feed)
    return carriage_return;
  ++in.pos;
  in.crlf = true;
  return line_feed;
}

void end_input_at_ctrl_z(input_stream& in) {
  in.pos = in.end;
  in.at_end = true;
}

} // namespace midline
