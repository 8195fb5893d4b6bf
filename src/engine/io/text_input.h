// An input read through a buffer of its own, a whole line at a time. In text
// mode a line runs up to its LF, CR LF or FF, and byte 26 (Ctrl-Z) ends the
// input until it is rewound; every other byte arrives unchanged. The buffer
// keeps a line contiguous up to line_byte_limit bytes; reads are of
// read_size bytes, so that ordinary text touches only the start of the buffer.
#pragma once

#include "engine/columns/byte_classify.h"
#include "engine/io/text_output.h"

#include <cstddef>
#include <span>

namespace midline {

// Bytes a line may hold before its line end (a CR LF's CR not counted).
inline constexpr std::size_t line_byte_limit = 1024 * 1024;
inline constexpr std::size_t read_size = 128 * 1024;
// The longest line, its CR LF, and a read besides.
inline constexpr std::size_t input_capacity = line_byte_limit + 2 + read_size;

// Bytes that may be read past a line, so that its runs of text are copied in
// strokes of fixed size: a short run in one, whatever its length.
inline constexpr std::size_t readable_past_line = 64;

// One line as it stands in the buffer: valid until the input is read again.
// Its bytes may be read up to readable_past_line bytes past `next`.
struct line_view {
  const unsigned char* begin = nullptr; // its first byte
  const unsigned char* end = nullptr;   // end of its text: its line end, or the end of the input
  const unsigned char* next = nullptr; // past its line end: [end, next) is LF, CR LF, FF or nothing
  // [begin, plain_end) is known to hold only blanks and printable characters.
  const unsigned char* plain_end = nullptr;
  // The classes of its bytes, when it is shorter than classified_bytes and
  // the finder classified them on its way (`classified`): a stretch, or two
  // when it is longer than one. They go with the view, so that the measure
  // may take them where the finder left them, in registers, and not from
  // the input's memory.
  bool classified = false;
  stretch_classes classes[2] = {};
};

// A view of the line [begin, end), its line end up to `next`, whose bytes
// up to `plain_end` are blanks and printable characters; its classes unknown.
constexpr line_view make_line_view(const unsigned char* begin, const unsigned char* end,
                                   const unsigned char* next, const unsigned char* plain_end) {
  line_view line;
  line.begin = begin;
  line.end = end;
  line.next = next;
  line.plain_end = plain_end;
  return line;
}

constexpr bool has_line_end(const line_view& line) {
  return line.next != line.end;
}

constexpr bool ends_page(const line_view& line) {
  return has_line_end(line) && *line.end == form_feed;
}

static_assert(classified_bytes >= readable_past_line);

// input_stream::ctrl_z_back when no Ctrl-Z ended the input.
inline constexpr std::size_t no_ctrl_z = static_cast<std::size_t>(-1);

struct input_stream {
  int fd = -1;
  std::size_t pos = 0;      // next unread byte of `buffer`
  std::size_t end = 0;      // one past the last byte read into `buffer`
  std::size_t scanned = 0;  // [pos, scanned) holds no line end: where the finder goes on
  std::size_t plain_to = 0; // [pos, plain_to) holds only plain bytes, when below `scanned`
  bool at_end = false;      // end of file, Ctrl-Z or a read error met: no more reads until rewound
  int error = 0;            // errno of the read that failed, 0 when none did
  // A Ctrl-Z ended the input this many bytes before the end of what was read
  // (the file's offset, for a file); no_ctrl_z when none did.
  std::size_t ctrl_z_back = no_ctrl_z;
  output_stream* flush_before_read = nullptr; // written out before every read, when set
  // A line's classified bytes may be read past the last byte read in, which
  // covers readable_past_line.
  unsigned char buffer[input_capacity + classified_bytes];
};

// Makes `fd` the input of `in`, read from its current offset, with nothing
// buffered or ended. With `flush_before_read`, that output is written out
// before every read of `fd`, so that nothing is held back while the read
// waits for more input.
void attach_input(input_stream& in, int fd, output_stream* flush_before_read = nullptr);

// Moves the input back to its start (a failure to seek is ignored) and
// forgets what was buffered, ended or failed.
void rewind_input(input_stream& in);

// What find_line found.
enum class line_found : std::uint8_t {
  line,     // a line stands in the buffer
  too_long, // a line of more than line_byte_limit bytes begins at the input's position
  none,     // the input is at its end
};

// Finds the next line at the input's position, reading until its line end,
// the input's end or a Ctrl-Z has arrived, and no further. A Ctrl-Z ends the
// input there. Leaves the line unread: take_line takes it. With vectors, a
// short line is found by classifying its bytes, and its view holds their
// classes.
line_found find_line(input_stream& in, line_view& line, vector_width w);

// What find_buffered_short_line found.
enum class short_line : std::uint8_t {
  found,  // the line, in the view
  longer, // no line end among the first classified_bytes bytes, whose classes the view holds
  none,   // a Ctrl-Z first
};

// Finds the line at `p`, in a buffer where more than classified_bytes bytes
// stand from `p` on, when its line end is among the first classified_bytes
// of them, as find_line finds a short line: by classifying its bytes, whose
// classes its view holds. It neither reads nor moves the input: whoever
// calls it holds the place, and takes the lines it found with consume_input.
short_line find_buffered_short_line(const unsigned char* p, line_view& line, vector_width w);

// Tells the finder that the line at the input's position is longer, as
// find_buffered_short_line found it there, leaving its classes in `line`:
// the finder looks on past its first classified_bytes bytes, knowing which
// of them are plain.
void look_past_classified_bytes(input_stream& in, const line_view& line);

// Takes the line that find_line found.
void take_line(input_stream& in, const line_view& line);

// Copies the line at the input's position to `out` as it stands, up to and
// including its line end, however long it is; a Ctrl-Z ends it and the input.
void pass_line_through(input_stream& in, output_stream& out);

// Makes the window of unread bytes hold something when the input has more.
// False at the end of the input.
bool fill_window(input_stream& in);

// The unread bytes in the buffer.
inline std::span<const unsigned char> input_window(const input_stream& in) {
  return {in.buffer + in.pos, in.end - in.pos};
}

// Takes `n` bytes of the window.
void consume_input(input_stream& in, std::size_t n);

// Ends the input `n` bytes into the window, at a Ctrl-Z: nothing after it is
// delivered.
void end_input_at(input_stream& in, std::size_t n);

// Makes at least `n` unread bytes (n small) stand in the buffer, or as many as
// the input still holds. Returns how many stand there.
std::size_t fill_ahead(input_stream& in, std::size_t n);

} // namespace midline
