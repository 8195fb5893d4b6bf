/*
 * Keeps an input_stream's buffer filled from its descriptor with read(2), retrying on EINTR and
 * recording the first other failure. attach_input and rewind_input reset every position, flag and
 * carried character. fill_ahead shifts the unread bytes to the buffer's start when more must fit.
 * resolve_cr turns a CR followed by LF into the LF alone once the CR has been taken.
 */
#include "engine/text_input.h"

#include <cerrno>
#include <cstring>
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

// Reads more after the buffered bytes, which end at `in.end`. False at the
// end of the input or on a read error, after which it reads nothing more.
bool read_more(input_stream& in) {
  if (in.at_end)
    return false;
  // The output is flushed before a read that may block, so that text already centred is not held
  // back while the input waits.
  if (in.flush_before_read != nullptr)
    flush_output(*in.flush_before_read);
  for (;;) {
    const ssize_t n = read(in.fd, in.buffer + in.end, input_buffer_size - in.end);
    if (n > 0) {
      in.end += static_cast<std::size_t>(n);
      return true;
    }
    // A zero return is end of file and leaves error at 0; only a failure other than EINTR records
    // errno.
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      in.error = errno;
    in.at_end = true;
    return false;
  }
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
  return read_more(in);
}

std::size_t fill_ahead(input_stream& in, std::size_t n) {
  while (in.end - in.pos < n) {
    // Bytes are moved only when the wanted bytes would run past the buffer: with pos 131000, end
    // 131072 and n 100, 72 are unread, 28 more are needed, 131072 + 28 exceeds 131072, so the 72
    // move to the start and end becomes 72.
    if (in.end + (n - (in.end - in.pos)) > input_buffer_size) {
      std::memmove(in.buffer, in.buffer + in.pos, in.end - in.pos);
      in.end -= in.pos;
      in.pos = 0;
    }
    if (!read_more(in))
      break;
  }
  return in.end - in.pos;
}

int resolve_cr(input_stream& in) {
  if (in.pos == in.end && !refill_input(in))
    return carriage_return;
  if (in.buffer[in.pos] != line_feed)
    return carriage_return;
  // The LF is consumed and crlf is set, so that take_crlf lets a writer put the CR back.
  ++in.pos;
  in.crlf = true;
  return line_feed;
}

void end_input_at_ctrl_z(input_stream& in) {
  in.pos = in.end;
  in.at_end = true;
}

} // namespace midline
