#include "engine/io/text_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace midline {

namespace {

void forget_buffered(input_stream& in) {
  in.pos = 0;
  in.end = 0;
  in.scanned = 0;
  in.plain_to = 0;
  in.at_end = false;
  in.error = 0;
  in.ctrl_z_back = no_ctrl_z;
}

// The finder starts afresh at the input's position.
void restart_scan(input_stream& in) {
  in.scanned = in.pos;
  in.plain_to = in.pos;
}

// Moves the unread bytes to the start of the buffer, so that reads stay in
// its first pages unless a long line needs more.
void move_to_start(input_stream& in) {
  if (in.pos == 0)
    return;
  const std::size_t unread = in.end - in.pos;
  std::memmove(in.buffer, in.buffer + in.pos, unread);
  in.scanned -= in.pos;
  in.plain_to -= in.pos;
  in.pos = 0;
  in.end = unread;
}

// Reads more after the buffered bytes. False at the end of the input or on a
// read error, after which it reads nothing more until rewound. The unread
// bytes must leave room for a read. Out of line, as it runs once a read,
// so that the centring loops keep their registers for the lines.
[[gnu::noinline]] bool read_more(input_stream& in) {
  if (in.at_end)
    return false;
  move_to_start(in);
  if (in.flush_before_read != nullptr)
    flush_output(*in.flush_before_read);
  for (;;) {
    const std::size_t room = std::min(read_size, input_capacity - in.end);
    const ssize_t n = read(in.fd, in.buffer + in.end, room);
    if (n > 0) {
      in.end += static_cast<std::size_t>(n);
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

// Looks on for the line end of the line at the input's position, from where
// the last look stopped, through the bytes buffered. Plain bytes are told
// apart on the way, up to the first that is not.
void scan_for_line_end(input_stream& in, vector_width w) {
  const bool all_plain = in.plain_to == in.scanned;
  const line_scan found = scan_line(in.buffer + in.scanned, in.end - in.scanned, w, all_plain);
  if (all_plain)
    in.plain_to += found.plain;
  in.scanned += found.stop;
}

// The line from the input's position to `text_end`, its line end up to `next`.
line_view view_of(const input_stream& in, std::size_t text_end, std::size_t next) {
  const unsigned char* const b = in.buffer;
  return make_line_view(b + in.pos, b + text_end, b + next, b + std::min(in.plain_to, text_end));
}

// Makes `line` the view of the line at `p` whose classes it holds, whose
// text runs up to byte `stop`, and whose line end, when it has one
// (`ended`), is the byte there: the CR of a CR LF is no part of its text.
void view_classified_line(const unsigned char* p, std::size_t stop, bool ended, line_view& line) {
  // Without a branch, which empty lines would make guess wrong: the byte
  // before the line end, or the line end itself when it opens the line.
  const unsigned char before = p[stop - (stop > 0 ? 1 : 0)];
  const bool crlf = ended & (p[stop] == line_feed) & (before == carriage_return);
  line.begin = p;
  line.end = p + (crlf ? stop - 1 : stop);
  line.next = p + (ended ? stop + 1 : stop);
  // What is plain the classes tell; the walk, where the measure needs it, looks for itself.
  line.plain_end = p;
  line.classified = true;
}

// The line at the input's position, when its line end, or the input's end,
// is among the first classified_bytes buffered: found from the classes of
// its bytes, which the view keeps. False when it lies further. The finder's
// look is left where it was, at the line's start: the line is taken next.
bool find_short_line(input_stream& in, line_view& line, vector_width w) {
  const std::size_t buffered = in.end - in.pos;
  const unsigned char* const p = in.buffer + in.pos;
  const std::size_t stop = std::min(classify_line_start(p, w, line.classes), buffered);
  if (stop == buffered ? !in.at_end || buffered >= classified_bytes : stop >= classified_bytes)
    return false;
  const bool at_ctrl_z = stop < buffered && p[stop] == ctrl_z;
  if (at_ctrl_z) {
    end_input_at(in, stop);
    if (stop == 0)
      return false; // nothing before it: the input is over
  }
  view_classified_line(p, stop, stop < buffered && !at_ctrl_z, line);
  return true;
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

line_found find_line(input_stream& in, line_view& line, vector_width w) {
  if (w != vector_width::none && in.scanned == in.pos && in.pos != in.end &&
      find_short_line(in, line, w))
    return line_found::line;
  for (;;) {
    scan_for_line_end(in, w);
    if (in.scanned < in.end && in.buffer[in.scanned] == ctrl_z)
      end_input_at(in, in.scanned - in.pos);
    if (in.scanned < in.end) {
      const std::size_t stop = in.scanned;
      const bool crlf =
          in.buffer[stop] == line_feed && stop > in.pos && in.buffer[stop - 1] == carriage_return;
      const std::size_t text_end = crlf ? stop - 1 : stop;
      if (text_end - in.pos > line_byte_limit)
        return line_found::too_long;
      line = view_of(in, text_end, stop + 1);
      return line_found::line;
    }
    // Past the limit whatever follows, even the LF of a CR LF.
    if (in.end - in.pos >= line_byte_limit + 2)
      return line_found::too_long;
    if (!read_more(in)) {
      if (in.pos == in.end)
        return line_found::none;
      if (in.end - in.pos > line_byte_limit)
        return line_found::too_long;
      line = view_of(in, in.end, in.end);
      return line_found::line;
    }
  }
}

short_line find_buffered_short_line(const unsigned char* p, line_view& line, vector_width w) {
  const std::size_t stop = classify_line_start(p, w, line.classes);
  if (stop >= classified_bytes)
    return short_line::longer;
  if (p[stop] == ctrl_z)
    return short_line::none;
  view_classified_line(p, stop, true, line);
  return short_line::found;
}

void look_past_classified_bytes(input_stream& in, const line_view& line) {
  const std::size_t plain =
      lowest_bit(~join_stretches(line.classes[0].plain, line.classes[1].plain));
  in.scanned = in.pos + classified_bytes;
  in.plain_to = in.pos + plain;
}

void take_line(input_stream& in, const line_view& line) {
  in.pos = static_cast<std::size_t>(line.next - in.buffer);
  restart_scan(in);
}

void pass_line_through(input_stream& in, output_stream& out) {
  for (;;) {
    in.scanned +=
        scan_line(in.buffer + in.scanned, in.end - in.scanned, vector_width::narrow, false).stop;
    if (in.scanned < in.end) {
      const unsigned char c = in.buffer[in.scanned];
      const std::size_t n = in.scanned - in.pos + (c == ctrl_z ? 0 : 1);
      put_large(out, in.buffer + in.pos, n);
      if (c == ctrl_z)
        end_input_at(in, n);
      else
        consume_input(in, n);
      return;
    }
    put_large(out, in.buffer + in.pos, in.end - in.pos);
    consume_input(in, in.end - in.pos);
    if (!read_more(in))
      return;
  }
}

bool fill_window(input_stream& in) {
  return in.pos != in.end || read_more(in);
}

void consume_input(input_stream& in, std::size_t n) {
  in.pos += n;
  restart_scan(in);
}

void end_input_at(input_stream& in, std::size_t n) {
  in.ctrl_z_back = in.end - in.pos - n;
  in.end = in.pos + n;
  in.scanned = std::min(in.scanned, in.end);
  in.plain_to = std::min(in.plain_to, in.end);
  in.at_end = true;
}

std::size_t fill_ahead(input_stream& in, std::size_t n) {
  while (in.end - in.pos < n && read_more(in)) {
  }
  return in.end - in.pos;
}

} // namespace midline
