#include "engine/schedule/stream_schedule.h"

#include "engine/columns/byte_classify.h"
#include "engine/measure/line_emit.h"
#include "engine/measure/line_measure.h"
#include "engine/measure/placement.h"
#include "engine/schedule/centred_blocks.h"

#include <cstdint>
#include <cstring>

// A centring loop has the functions it calls made part of it, so that a
// line's records stay in registers. With GCC on x86-64 it is built twice,
// for processors of x86-64-v3 (AVX2, BMI, LZCNT, POPCNT) and for any, and
// the first runs where the processor has them: the classification is then
// made in line, and bits are counted and scanned by single instructions.
#if defined(__x86_64__) && !defined(__clang__)
#define MIDLINE_CENTRING_LOOP [[gnu::flatten, gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define MIDLINE_CENTRING_LOOP [[gnu::flatten]]
#endif

namespace midline {

namespace {

// What one input's schedule works with.
struct schedule {
  input_stream& in;
  output_stream& out;
  const option_settings& settings;
  const warning_sink& warnings;
  const text_mode mode;
  const vector_width vectors;
  placement at;                  // the margin in it is the one taken from the text, once taken
  shift_table shifts;            // of narrow text, under `at`
  bool margin_from_text = false; // the next line measured gives the margin
  schedule_result result;
};

vector_width vectors_of(const engine_options& options) {
  if (!options.vector_classification)
    return vector_width::none;
  return options.wide_vectors && processor_has_avx2() ? vector_width::wide : vector_width::narrow;
}

// The margin comes from the lead of the first line measured while asked for,
// taken as a number given to an option would be; none left gives 0.
void take_margin(schedule& s, std::int32_t lead) {
  if (!s.margin_from_text)
    return;
  s.margin_from_text = false;
  s.at.indent = static_cast<std::int16_t>(lead);
  fill_shift_table(s.at, s.shifts);
  s.result = {true, s.at.indent};
}

// Copies the lines numbered 1 to first_line - 1; only LF ends a line here.
// False when the input (or the output) ended first.
bool copy_head(schedule& s) {
  std::uint16_t line_number = 1;
  while (s.settings.first_line > line_number) {
    if (output_failed(s.out) || !fill_window(s.in))
      return false;
    const auto window = input_window(s.in);
    const std::size_t stop = copy_end_prefix(window.data(), window.size());
    if (stop < window.size() && window[stop] == ctrl_z) {
      put_large(s.out, window.data(), stop);
      end_input_at(s.in, stop);
      return false;
    }
    const std::size_t n = stop < window.size() ? stop + 1 : stop;
    put_large(s.out, window.data(), n);
    consume_input(s.in, n);
    if (stop < window.size())
      ++line_number;
  }
  return true;
}

// Copies the rest of the input byte for byte, up to its end or a Ctrl-Z, in
// whole blocks.
void copy_tail(input_stream& in, output_stream& out) {
  while (!output_failed(out) && fill_window(in)) {
    const auto window = input_window(in);
    const void* const stop = std::memchr(window.data(), ctrl_z, window.size());
    const std::size_t n =
        stop == nullptr
            ? window.size()
            : static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - window.data());
    put_large(out, window.data(), n);
    if (stop != nullptr) {
      end_input_at(in, n);
      return;
    }
    consume_input(in, n);
  }
}

// A line too long to hold is not centred: it is written as it came, after
// one warning.
void pass_long_line(schedule& s) {
  report_line_overflow(s.warnings);
  pass_line_through(s.in, s.out);
}

// What the centring phase found next.
enum class next_line : std::uint8_t { measured, too_long, none };

// Finds the next print line, unless `line` already holds it (`found`), and
// measures it into `m`. A last line with nothing visible is taken and no
// print line: the input is over.
next_line find_print_line(schedule& s, line_view& line, line_measure& m, bool found) {
  const line_found finding = found ? line_found::line : find_line(s.in, line, s.vectors);
  if (finding == line_found::none) {
    take_margin(s, 0);
    return next_line::none;
  }
  if (finding == line_found::too_long)
    return next_line::too_long;
  measure_line(line, s.mode, s.vectors, s.warnings, m);
  take_margin(s, m.lead);
  if (!has_line_end(line) && !m.visible) {
    take_line(s.in, line);
    return next_line::none;
  }
  return next_line::measured;
}

// Where a line measured as `m` goes: the blank columns of its lead passed
// over and the spaces written before it, or, with nothing to place, none.
struct line_place {
  std::int32_t lead = 0;
  std::size_t shift = 0;
};

line_place place_of(const schedule& s, const line_measure& m) {
  if (!has_text_to_place(m.lead, m.extent))
    return {};
  return {m.lead, shift_from(s.at, s.shifts, m.lead, m.extent)};
}

void write_line(schedule& s, const line_view& line, const line_measure& m) {
  const line_place at = place_of(s, m);
  emit_line(line, m, s.mode, s.vectors, at.lead, at.shift, s.out);
}

std::uint64_t line_limit_of(const option_settings& settings) {
  return settings.line_count == unlimited_line_count ? UINT64_MAX : settings.line_count;
}

// What a centring loop changed in its copy of a schedule goes back to it.
void give_back(schedule& s, const schedule& copy) {
  s.at = copy.at;
  s.shifts = copy.shifts;
  s.margin_from_text = copy.margin_from_text;
  s.result = copy.result;
}

// Centres, one after another, the lines that the finder, the measure and
// the emit each take by their fast branch, counting them in `centred` up to
// `limit`: lines whose line end is among the first classified_bytes
// buffered, measured from the classes of their bytes and written at a
// stroke. The input's place and the output's end stay in registers while
// it runs and go back to the streams when it stops, at the first line that
// asks for more. Not while the margin is still to be taken from the text,
// nor without vectors, where lines are found one byte at a time. True when
// it stopped at a line it found, which `line` then holds, but did not take.
bool centre_run(schedule& s, std::uint64_t& centred, std::uint64_t limit, line_view& line,
                line_measure& m) {
  input_stream& in = s.in;
  output_stream& out = s.out;
  if (s.margin_from_text || s.vectors == vector_width::none || in.scanned != in.pos ||
      output_failed(out))
    return false;
  const unsigned char* p = in.buffer + in.pos;
  const unsigned char* const buffered_end = in.buffer + in.end;
  unsigned char* to = out.buffer + out.used;
  const unsigned char* const room_end = out.buffer + output_buffer_size - known_line_room;
  std::uint64_t count = centred;
  short_line found = short_line::none; // of the line at `p`, once looked for
  while (count < limit && buffered_end - p > static_cast<std::ptrdiff_t>(classified_bytes) &&
         to <= room_end) {
    found = find_buffered_short_line(p, line, s.vectors);
    if (found != short_line::found)
      break;
    if (!measure_by_classes(line, s.mode, s.vectors, m)) {
      // Its classes tell too little: measure_line is to walk it at once.
      line.classified = false;
      break;
    }
    if (!m.one_segment || !(m.as_it_stands || m.tabs_known))
      break;
    const line_place at = place_of(s, m);
    unsigned char* const written = emit_known_line(to, line, m, at.lead, at.shift);
    if (written == nullptr)
      break;
    to = written;
    p = line.next;
    found = short_line::none;
    ++count;
  }
  centred = count;
  consume_input(in, static_cast<std::size_t>(p - (in.buffer + in.pos)));
  commit_output(out, to);
  // A longer line is found on from where its classification ended.
  if (found == short_line::longer)
    look_past_classified_bytes(in, line);
  return found == short_line::found;
}

// Centres up to line_count print lines, each as it comes, in runs where
// they allow. False when the input (or the output) ended first.
bool centre_each_line(schedule& s) {
  const std::uint64_t limit = line_limit_of(s.settings);
  line_view line;
  line_measure m;
  for (std::uint64_t centred = 0; centred < limit; ++centred) {
    const bool found = centre_run(s, centred, limit, line, m);
    if (centred == limit)
      return true;
    const next_line next = find_print_line(s, line, m, found);
    if (next == next_line::none)
      return false;
    if (next == next_line::too_long) {
      pass_long_line(s);
    } else {
      write_line(s, line, m);
      take_line(s.in, line);
    }
    if (output_failed(s.out))
      return false;
  }
  return true;
}

// Centres as centre_each_line does, on a copy of the schedule that nothing
// else can reach: the compiler then need not read what it holds again after
// each byte written to the output, as if that byte might have changed it.
MIDLINE_CENTRING_LOOP bool centre_lines(schedule& s) {
  schedule copy = s;
  const bool more = centre_each_line(copy);
  give_back(s, copy);
  return more;
}

// Holds a measured line in the block. A line that would take the block past
// its limits first has the block written, with a warning the first time in
// the input; between blank lines, a line with nothing to place ends the
// block anyway, so it was not too long.
void hold_in_block(schedule& s, block_store& block, const line_view& line) {
  const line_measure& m = next_measure(block);
  if (!fits_in_block(block, line)) {
    const bool ends_block = s.settings.block_mode == option_settings::blocks::between_blank_lines &&
                            !is_block_member(m);
    if (!block.warned && !ends_block) {
      report_block_too_long(s.warnings);
      block.warned = true;
    }
    write_block_before_next(block, s.at, s.mode, s.vectors, s.out);
  }
  hold_line(block, line);
}

// Centres up to line_count print lines in blocks, each written when it ends:
// after a line with nothing to place (between blank lines; the line takes no
// part in the block's measures, so it may as well be written with it), after
// a form feed, before a line too long to hold, when the next line would take
// it past its limits, and at the end of the range or the input. False when
// the input (or the output) ended first.
bool centre_blocks(schedule& s, block_store& block) {
  const std::uint64_t limit = line_limit_of(s.settings);
  const bool between_blank_lines =
      s.settings.block_mode == option_settings::blocks::between_blank_lines;
  line_view line;
  for (std::uint64_t centred = 0; centred < limit; ++centred) {
    const next_line next = find_print_line(s, line, next_measure(block), false);
    if (next == next_line::none) {
      write_block(block, s.at, s.mode, s.vectors, s.out);
      return false;
    }
    if (next == next_line::too_long) {
      write_block(block, s.at, s.mode, s.vectors, s.out);
      pass_long_line(s);
    } else {
      const bool member = is_block_member(next_measure(block));
      hold_in_block(s, block, line);
      take_line(s.in, line);
      if ((between_blank_lines && !member) || ends_page(line))
        write_block(block, s.at, s.mode, s.vectors, s.out);
    }
    if (output_failed(s.out))
      return false;
  }
  write_block(block, s.at, s.mode, s.vectors, s.out);
  return true;
}

// Centres in blocks as centre_blocks does, on copies of the schedule and of
// the block's record that nothing else can reach, as centre_lines does.
MIDLINE_CENTRING_LOOP bool centre_in_blocks(schedule& s, block_store& block) {
  schedule copy = s;
  block_store held = block;
  const bool more = centre_blocks(copy, held);
  give_back(s, copy);
  block = held;
  return more;
}

// Centres the range line by line, or in blocks when the settings ask for
// them and their storage can be had.
bool centre_range(schedule& s) {
  if (s.settings.block_mode == option_settings::blocks::none)
    return centre_lines(s);
  block_store block;
  if (!open_block_store(block))
    return centre_lines(s);
  const bool more = centre_in_blocks(s, block);
  close_block_store(block);
  return more;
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
  schedule s{in,
             out,
             settings,
             warnings,
             text_mode_of(settings),
             vectors_of(options),
             {settings.indent, settings.width, settings.align},
             {},
             settings.indent_from_text,
             {}};
  fill_shift_table(s.at, s.shifts);
  pass_byte_order_mark(in, out, settings);
  if (copy_head(s) && centre_range(s))
    copy_tail(in, out);
  return s.result;
}

} // namespace midline
