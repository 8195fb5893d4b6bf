#include "engine/stream_schedule.h"

#include "engine/byte_scan.h"
#include "engine/centred_blocks.h"
#include "engine/centred_writer.h"
#include "engine/column_model.h"
#include "engine/plain_lines.h"
#include "engine/print_line.h"
#include "engine/print_line_reader.h"
#include "engine/raw_line_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace midline {

namespace {

// What one input's schedule works with.
struct schedule {
  input_stream& in;
  output_stream& out;
  option_settings& settings;
  const warning_sink& warnings;
  const engine_options& options;
  bool wide_vectors = false; // asked for, and the processor has them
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
      centred += centre_plain_lines(s.in, s.out, s.settings, limit - centred, s.wide_vectors);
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

// Holds the next print line in the block, plain ones in bulk when the
// options allow. A line that would take the block past its limits first
// has the block written, with a warning the first time in the input. False at
// the end of the input.
bool hold_next_line(schedule& s, block_store& block) {
  if (s.options.bulk_path && !s.line.print_line_eof_pending &&
      hold_plain_line(block, s.in, s.settings, s.wide_vectors))
    return true;
  if (read_print_line(s.in, s.line, s.settings, s.warnings) == -1)
    return false;
  if (!fits_in_block(block, s.line)) {
    // Between blank lines, a line with nothing to centre ends the block
    // anyway: the block was not too long.
    const bool ends_block = s.settings.block_mode == option_settings::blocks::between_blank_lines &&
                            !is_block_member(s.line);
    if (!block.warned && !ends_block) {
      report_block_too_long(s.warnings);
      block.warned = true;
    }
    write_block(block, s.settings, s.out);
  }
  hold_line(block, s.line);
  return true;
}

// Centres up to line_count print lines in blocks, each written when it ends:
// after a line with nothing to centre (between blank lines; the line takes
// no part in the block's measures, so it may as well be written with it),
// after a form feed, when the next line would take it past its limits, and at
// the end of the range or the input. False when the input (or the output)
// ended first.
bool centre_blocks(schedule& s, block_store& block) {
  const std::uint64_t limit =
      s.settings.line_count == unlimited_line_count ? UINT64_MAX : s.settings.line_count;
  const bool between_blank_lines =
      s.settings.block_mode == option_settings::blocks::between_blank_lines;
  for (std::uint64_t centred = 0; centred < limit; ++centred) {
    if (!hold_next_line(s, block)) {
      write_block(block, s.settings, s.out);
      return false;
    }
    const held_line& last = last_held(block);
    if ((between_blank_lines && !is_block_member(last)) || ends_page(block, last))
      write_block(block, s.settings, s.out);
    if (output_failed(s.out))
      return false;
  }
  write_block(block, s.settings, s.out);
  return true;
}

// Centres the range line by line, or in blocks when the settings ask for
// them and their storage can be had.
bool centre_range(schedule& s) {
  if (s.settings.block_mode == option_settings::blocks::none)
    return centre_lines(s);
  block_store block;
  if (!open_block_store(block))
    return centre_lines(s);
  const bool more = centre_blocks(s, block);
  close_block_store(block);
  return more;
}

// Copies the rest of the input byte for byte, CR LF included, up to its end
// or a Ctrl-Z, in whole blocks. A character the print-line reader handed
// back comes first.
void copy_tail(input_stream& in, output_stream& out) {
  if (in.carried >= 0) {
    const int c = input_getbyte(in);
    if (c == line_feed && take_crlf(in))
      put_byte(out, carriage_return);
    put_byte(out, static_cast<unsigned char>(c));
  }
  while (!output_failed(out) && fill_window(in)) {
    const auto window = input_window(in);
    const void* const stop = std::memchr(window.data(), ctrl_z, window.size());
    const std::size_t n =
        stop == nullptr
            ? window.size()
            : static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - window.data());
    put_block(out, window.data(), n);
    consume_input(in, n);
    if (stop != nullptr) {
      end_input_at_ctrl_z(in);
      return;
    }
  }
}

// In UTF-8 text, a byte-order mark that opens the input, when centring starts
// at its first line, is written first as it is, outside the first line.
void pass_byte_order_mark(input_stream& in, output_stream& out, const option_settings& settings) {
  static constexpr unsigned char mark[] = {0xEF, 0xBB, 0xBF};
  if (!settings.utf8 || settings.first_line > 1 || settings.line_count == 0)
    return;
  // Byte by byte, so that a short first line at a terminal is not held back.
  for (std::size_t i = 0; i < sizeof mark; ++i) {
    if (fill_ahead(in, i + 1) <= i || in.buffer[in.pos + i] != mark[i])
      return;
  }
  put_bytes(out, mark, sizeof mark);
  consume_input(in, sizeof mark);
}

} // namespace

schedule_result run_schedule(input_stream& in, output_stream& out, const option_settings& settings,
                             const warning_sink& warnings, const engine_options& options) {
  option_settings taken = settings;
  schedule s{in, out, taken, warnings, options, options.wide_vectors && processor_has_avx2(), {}};
  pass_byte_order_mark(in, out, settings);
  if (copy_head(s) && centre_range(s))
    copy_tail(in, out);
  return {settings.indent_from_text && !taken.indent_from_text, taken.indent};
}

} // namespace midline
