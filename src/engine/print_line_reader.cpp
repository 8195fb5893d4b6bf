#include "engine/print_line_reader.h"

#include "driver/run_state.h"
#include "driver/settings.h"
#include "engine/byte_scan.h"
#include "engine/engine_state.h"
#include "engine/text_input.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace midline {

namespace {

constexpr int bs = '\b';
constexpr int ht = '\t';

// What one call of read_print_line is building.
struct line_build {
  std::size_t stored = 0;        // write position in the line buffer
  std::size_t segment_start = 0; // where the current segment's text begins
  std::int16_t column = 0;
  std::int16_t high_water = 0; // largest column a BS moved back from
};

// How a segment ended.
enum class segment_end { line_end, carriage_return, input_end, buffer_full };

unsigned char* line_bytes() {
  return reinterpret_cast<unsigned char*>(engine.line_buffer);
}

bool is_accepted(int c) {
  return c == end_of_input || (c >= ' ' && c <= '~') || c == bs || c == ht || c == '\n' ||
         c == '\f' || c == '\r';
}

// Blanks that a tab stores at column k: up to the next multiple of 8, with the
// remainder taking the sign of k, so a tab from a negative column overshoots.
std::int16_t tab_blanks(std::int16_t k) {
  return static_cast<std::int16_t>(8 - k % 8);
}

std::size_t room(const line_build& b) {
  return line_limit - b.stored;
}

bool fits(const line_build& b, int c) {
  const std::size_t needed = c == ht ? static_cast<std::size_t>(tab_blanks(b.column)) : 1;
  return needed <= room(b);
}

void advance_column(line_build& b, std::size_t n) {
  b.column = static_cast<std::int16_t>(b.column + static_cast<std::int16_t>(n));
}

void store(line_build& b, int c) {
  engine.line_buffer[b.stored++] = static_cast<char>(c);
}

void store_blanks(line_build& b, std::size_t n) {
  std::memset(engine.line_buffer + b.stored, ' ', n);
  b.stored += n;
  advance_column(b, n);
}

void store_tab(line_build& b) {
  store_blanks(b, static_cast<std::size_t>(tab_blanks(b.column)));
}

void store_backspace(line_build& b) {
  store(b, bs);
  b.high_water = std::max(b.high_water, b.column);
  --b.column;
}

// Stores the run of blanks and printable characters at the start of [text,
// text + n), as far as there is room, and returns its length.
std::size_t store_plain_run(line_build& b, const unsigned char* text, std::size_t n) {
  const std::size_t taken = copy_plain_prefix(line_bytes() + b.stored, text, std::min(n, room(b)));
  b.stored += taken;
  advance_column(b, taken);
  return taken;
}

// Takes a run of blanks from the buffered input at once.
void take_blank_run(line_build& b) {
  const auto window = input_window();
  const std::size_t n = blank_prefix(window.data(), std::min(window.size(), room(b)));
  consume_input(n);
  store_blanks(b, n);
}

// Takes a run of blanks and printable characters from the buffered input at once.
void take_plain_run(line_build& b) {
  const auto window = input_window();
  consume_input(store_plain_run(b, window.data(), window.size()));
}

// Stores the leading blanks and tabs of a segment and returns the character
// after them, which the main loop handles.
int read_leading_run(line_build& b) {
  for (;;) {
    take_blank_run(b);
    const int c = next_char();
    if ((c != ' ' && c != ht) || !fits(b, c))
      return c;
    if (c == ht)
      store_tab(b);
    else
      store_blanks(b, 1);
  }
}

// Ends the segment: trims its trailing blanks and BS, stores its terminator (0
// for none) and a NUL, and takes its measured column into the extent.
void close_segment(line_build& b, int terminator) {
  b.column = std::max(b.column, b.high_water);
  while (b.stored > b.segment_start) {
    const char last = engine.line_buffer[b.stored - 1];
    if (last != ' ' && last != bs)
      break;
    if (last == ' ')
      --b.column;
    --b.stored;
  }
  if (terminator != 0)
    store(b, terminator);
  engine.line_buffer[b.stored] = '\0';
  engine.extent = std::max(engine.extent, b.column);
}

// Reads the main part of a segment from its current character `c` to its end.
segment_end read_segment_rest(line_build& b, int c) {
  for (;;) {
    if (c == end_of_input) {
      close_segment(b, 0);
      return segment_end::input_end;
    }
    if (!fits(b, c)) {
      std::fprintf(stderr, "%s: line overflow!\n", run.program_name);
      carry_char(c);
      close_segment(b, 0);
      return segment_end::buffer_full;
    }
    switch (c) {
    case ht:
      store_tab(b);
      break;
    case '\n':
    case '\f':
      close_segment(b, c);
      return segment_end::line_end;
    case '\r':
      close_segment(b, c);
      return segment_end::carriage_return;
    case bs:
      store_backspace(b);
      break;
    default:
      store(b, c);
      ++b.column;
      take_plain_run(b);
      break;
    }
    c = next_char();
  }
}

// Reads one segment from its first character to its end.
segment_end read_segment(line_build& b) {
  b.segment_start = b.stored;
  b.column = 0;
  b.high_water = 0;
  const int c = read_leading_run(b);
  engine.lead = std::min(engine.lead, b.column);
  return read_segment_rest(b, c);
}

// Reads a print line segment by segment, its runs of plain characters in bulk.
segment_end read_segments() {
  engine.lead = INT16_MAX;
  engine.extent = 0;
  line_build b;
  segment_end end;
  while ((end = read_segment(b)) == segment_end::carriage_return)
    engine.overprinted = true;
  engine.line_length = b.stored;
  return end;
}

bool holds_printable(const char* text, std::size_t n) {
  return std::any_of(text, text + n, [](char ch) { return ch > ' ' && ch <= '~'; });
}

} // namespace

int next_char() {
  for (;;) {
    const int c = input_getc();
    if (is_accepted(c))
      return c;
    std::fprintf(stderr, "%s: \"\\%o\" char ignored.\n", run.program_name,
                 static_cast<unsigned>(c));
  }
}

int read_print_line() {
  if (engine.print_line_eof_pending) {
    engine.print_line_eof_pending = false;
    return -1;
  }
  engine.overprinted = false;
  const segment_end end = read_segments();
  if (settings.indent_from_text) {
    settings.indent = engine.lead;
    settings.indent_from_text = false;
  }
  if (end == segment_end::input_end) {
    // A remainder with nothing visible in it is no print line.
    if (!holds_printable(engine.line_buffer, engine.line_length))
      return -1;
    engine.print_line_eof_pending = true;
  }
  return engine.extent;
}

} // namespace midline
