#include "engine/stream_schedule.h"

#include "engine/byte_scan.h"
#include "engine/centred_writer.h"
#include "engine/column_model.h"
#include "engine/plain_lines.h"
#include "engine/print_line.h"
#include "engine/print_line_reader.h"
#include "engine/raw_line_reader.h"

#include <algorithm>
#include <cstdint>

namespace midline {

namespace {

// What one input's schedule works with.
struct schedule {
  input_stream& in;
  output_stream& out;
  option_settings& settings;
  const warning_sink& warnings;
  const engine_options& options;
  print_line line;
};

// Copies the lines numbered 1 to first_line - 1; only LF ends a line here.
// False when the input (or the output) ended first.
bool copy_head(schedule& s) {
  std::uint16_t line_number = 1;
  while (s.settings.first_line > line_number) {
    const int last = read_raw_line(s.in, s.line);
    if (last == -1)
      return false;
    put_bytes(s.out, s.line.line_buffer, s.line.line_length);
    if (output_failed(s.out))
      return false;
    if (last == line_feed)
      ++line_number;
  }
  return true;
}

// Centres up to line_count print lines, plain ones in bulk when the options
// allow. False when the input (or the output) ended first.
bool centre_lines(schedule& s) {
  const std::uint64_t limit =
      s.settings.line_count == unlimited_line_count ? UINT64_MAX : s.settings.line_count;
  std::uint64_t centred = 0;
  while (centred < limit) {
    if (s.options.bulk_path && !s.line.print_line_eof_pending)
      centred += centre_plain_lines(s.in, s.out, s.settings, limit - centred);
    if (centred == limit)
      break;
    if (read_print_line(s.in, s.line, s.settings, s.warnings) == -1)
      return false;
    write_centred(s.line, s.settings, s.out);
    ++centred;
    if (output_failed(s.out))
      return false;
  }
  return true;
}

// Copies [p, end) as text mode delivers it, dropping the CR of every CR LF,
// up to the first byte that text mode must look at one by one: Ctrl-Z, or a CR
// whose follower is not yet buffered. Returns where it stopped.
const unsigned char* copy_dropping_cr(output_stream& out, const unsigned char* p,
                                      const unsigned char* const end) {
  constexpr std::size_t stretch = output_buffer_size / 2;
  while (p != end && !output_failed(out)) {
    const std::size_t span = std::min(static_cast<std::size_t>(end - p), stretch);
    const copied done = copy_text_mode(output_reserve(out, span + 16), p, span);
    output_commit(out, done.written);
    p += done.read;
    if (done.read < span)
      break;
  }
  return p;
}

// Copies the buffered bytes as text mode delivers them, up to the first one
// that it must look at one by one; a window without a CR goes out as it stands.
void copy_buffered_run(input_stream& in, output_stream& out) {
  const auto window = input_window(in);
  const unsigned char* const start = window.data();
  const unsigned char* const end = start + window.size();
  const unsigned char* p =
      start + find_first_of(start, window.size(), carriage_return, ctrl_z, ctrl_z);
  put_bytes(out, start, static_cast<std::size_t>(p - start));
  if (p != end && *p == carriage_return)
    p = copy_dropping_cr(out, p, end);
  consume_input(in, static_cast<std::size_t>(p - start));
}

// Copies the rest of the input as text mode delivers it, in whole blocks.
void copy_tail(input_stream& in, output_stream& out) {
  while (!output_failed(out)) {
    copy_buffered_run(in, out);
    const int c = input_getc(in);
    if (c == end_of_input)
      return;
    put_byte(out, static_cast<unsigned char>(c));
  }
}

} // namespace

void run_schedule(input_stream& in, output_stream& out, option_settings& settings,
                  const warning_sink& warnings, const engine_options& options) {
  schedule s{in, out, settings, warnings, options, {}};
  if (copy_head(s) && centre_lines(s))
    copy_tail(in, out);
}

} // namespace midline
