// An input read through a buffer of its own. In text mode a CR immediately
// followed by LF arrives as the LF alone, remembered as a CR LF so that it
// can be written back as it came; byte 26 (Ctrl-Z) ends the input until it is
// rewound, and every other byte arrives unchanged. The copy phases read the
// bytes as they stand, with the Ctrl-Z rule alone.
#pragma once

#include "engine/column_model.h"
#include "engine/text_output.h"

#include <cstddef>
#include <span>

namespace midline {

inline constexpr std::size_t input_buffer_size = 128 * 1024;
// Bytes after the buffer that bulk copies may read past the last byte read in.
inline constexpr std::size_t input_buffer_slack = 64;
inline constexpr int end_of_input = -1;

struct input_stream {
  int fd = -1;
  std::size_t pos = 0; // next unread byte of `buffer`
  std::size_t end = 0; // one past the last byte read into `buffer`
  bool at_end = false; // end of file, Ctrl-Z or a read error met: no more reads until rewound
  int error = 0;       // errno of the read that failed, 0 when none did
  int carried = -1;    // a character a reader handed back; it is delivered first
  bool crlf = false;   // the last LF delivered in text mode was a CR LF, not yet taken
  output_stream* flush_before_read = nullptr; // written out before every read, when set
  unsigned char buffer[input_buffer_size + input_buffer_slack];
};

// Makes `fd` the input of `in`, read from its current offset, with nothing
// buffered, carried or ended. With `flush_before_read`, that output is
// written out before every read of `fd`, so that nothing is held back while
// the read waits for more input.
void attach_input(input_stream& in, int fd, output_stream* flush_before_read = nullptr);

// Moves the input back to its start (a failure to seek is ignored) and
// forgets what was buffered, carried, ended or failed.
void rewind_input(input_stream& in);

// Reads more into the empty buffer. False at the end of the input or on a read
// error (recorded in `in.error`); after that it reads nothing until rewound.
bool refill_input(input_stream& in);

// Makes at least `n` unread bytes (at most input_buffer_size) stand in the
// buffer from `in.pos`, moving those there to its start and reading more, or
// as many as the input still holds. Returns how many stand there.
std::size_t fill_ahead(input_stream& in, std::size_t n);

// Called after a CR was taken: delivers LF when LF follows it (consuming it
// and noting the CR LF), else CR.
int resolve_cr(input_stream& in);

// Stops the input at a Ctrl-Z: nothing after it is delivered.
void end_input_at_ctrl_z(input_stream& in);

// Hands `c` back: the next `input_getc` delivers it again, a CR LF as a CR LF.
inline void carry_char(input_stream& in, int c) {
  in.carried = c;
}

// Whether the LF just delivered in text mode was a CR LF; forgets it, so that
// every LF is asked about once.
inline bool take_crlf(input_stream& in) {
  const bool crlf = in.crlf;
  in.crlf = false;
  return crlf;
}

// The next byte as it stands, or `end_of_input` at the end or at a Ctrl-Z. A
// carried character comes first; a carried CR LF arrives as its LF, and
// take_crlf tells.
inline int input_getbyte(input_stream& in) {
  if (in.carried >= 0) {
    const int c = in.carried;
    in.carried = -1;
    return c;
  }
  if (in.pos == in.end && !refill_input(in))
    return end_of_input;
  const int c = in.buffer[in.pos];
  if (c == ctrl_z) {
    end_input_at_ctrl_z(in);
    return end_of_input;
  }
  ++in.pos;
  return c;
}

// The next character in text mode, or `end_of_input`. A carried character
// was settled when it was first delivered.
inline int input_getc(input_stream& in) {
  const bool carried = in.carried >= 0;
  const int c = input_getbyte(in);
  return c == carriage_return && !carried ? resolve_cr(in) : c;
}

// The buffered bytes that may be taken in bulk, without text-mode handling,
// once a bulk reader has checked them: empty while a character is carried.
inline std::span<const unsigned char> input_window(const input_stream& in) {
  if (in.carried >= 0)
    return {};
  return {in.buffer + in.pos, in.end - in.pos};
}

// The print-line end that starts at `p` within buffered bytes [p, end): LF,
// FF, or CR LF, which text mode delivers as LF; 0 for anything else.
// `length` receives the number of its bytes.
inline int line_end_at(const unsigned char* p, const unsigned char* end, std::size_t& length) {
  length = 1;
  if (ends_print_line(*p))
    return *p;
  if (*p == carriage_return && p + 1 != end && p[1] == line_feed) {
    length = 2;
    return line_feed;
  }
  return 0;
}

// Makes the window hold something when the input has more: refills an
// empty buffer. False at the end of the input.
inline bool fill_window(input_stream& in) {
  return in.pos != in.end || refill_input(in);
}

// Takes `n` bytes of the window.
inline void consume_input(input_stream& in, std::size_t n) {
  in.pos += n;
}

} // namespace midline
