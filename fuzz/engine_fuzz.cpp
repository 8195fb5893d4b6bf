// Fuzzes the centring engine through the same fd-level input and
// buffered output that a real run uses, two inputs in a row so that state left
// over from the first shows in the second, and checks what must hold for every
// input beyond not crashing. An input may arrive in short reads, as from a
// pipe, so that a line or a CR LF pair can straddle two of them. Every input
// is centred with the bulk path on and off, which must agree byte for byte.
//
// A fuzz input is a header and the text of the two inputs:
//   bytes 0-1   width (signed, little-endian)
//   bytes 2-3   indent (signed)
//   bytes 4-5   first_line (unsigned)
//   bytes 6-7   line_count (unsigned)
//   byte  8     bit 0: indent_from_text; bit 1: no line limit;
//               bit 2: the second input repeats the first; bit 3: UTF-8 text;
//               bit 4: ambiguous wide; bit 5: escapes kept; bit 6: clusters;
//               bit 7: blocks, between blank lines when byte 11 is even, else
//               the whole range
//   bytes 9-10  length of the first input, modulo the number of bytes left + 1
//   byte  11    largest read of the input in bytes; 0: the whole input at once
//               (as also for an input over 64 KiB)
//   the rest    the first input, then the second

#include "engine/columns/text_units.h"
#include "engine/io/text_input.h"
#include "engine/io/text_output.h"
#include "engine/print_line.h"
#include "engine/schedule/stream_schedule.h"
#include "engine/settings.h"
#include "engine/warning_sink.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using midline::option_settings;

constexpr std::size_t header_size = 12;
constexpr unsigned flag_indent_from_text = 1;
constexpr unsigned flag_unlimited = 2;
constexpr unsigned flag_repeat = 4;
constexpr unsigned flag_utf8 = 8;
constexpr unsigned flag_ambiguous_wide = 16;
constexpr unsigned flag_keep_escapes = 32;
constexpr unsigned flag_clusters = 64;
constexpr unsigned flag_blocks = 128;
constexpr int most_blanks_of_a_tab = 15; // from a column of -1 to -7
// Short reads come from the records of a socket, which must all fit in its buffer.
constexpr std::size_t most_reads = 64;
constexpr std::size_t most_read_input = 64 * 1024;

int input_fd = -1;
int output_fd = -1;
option_settings checked; // the settings the input under check started with
midline::input_stream input;
midline::output_stream output;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr,
               "engine invariant violated: %s\n(width %d, indent %d, indent_from_text %d, "
               "first_line %u, line_count %u, utf8 %d, ambiguous_wide %d, keep_escapes %d, "
               "clusters %d, blocks %d)\n",
               what, checked.width, checked.indent, checked.indent_from_text ? 1 : 0,
               checked.first_line, static_cast<unsigned>(checked.line_count), checked.utf8 ? 1 : 0,
               checked.ambiguous_wide ? 1 : 0, checked.keep_escapes ? 1 : 0,
               checked.clusters ? 1 : 0, static_cast<int>(checked.block_mode));
  std::abort();
}

// ---- Running the engine ----

void rewrite(int fd, std::string_view bytes) {
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
    fail("cannot reset a memory file");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0)
      fail("cannot write a memory file");
    done += static_cast<std::size_t>(n);
  }
  if (lseek(fd, 0, SEEK_SET) != 0)
    fail("cannot rewind a memory file");
}

std::string read_all(int fd) {
  const off_t size = lseek(fd, 0, SEEK_END);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (size > 0 && pread(fd, bytes.data(), bytes.size(), 0) != size)
    fail("cannot read the output back");
  return bytes;
}

// A socket whose reads give `raw` in records of at most `read_size` bytes.
int open_short_reads(std::string_view raw, std::size_t read_size) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
    fail("cannot open a socket pair");
  read_size = std::max(read_size, (raw.size() + most_reads - 1) / most_reads);
  for (std::size_t at = 0; at < raw.size(); at += read_size) {
    const std::size_t n = std::min(read_size, raw.size() - at);
    if (write(ends[1], raw.data() + at, n) != static_cast<ssize_t>(n))
      fail("cannot write to a socket");
  }
  close(ends[1]);
  return ends[0];
}

// Counts the warnings instead of writing them.
struct warning_count {
  std::size_t ignored = 0;
  std::size_t overflows = 0;
  std::size_t blocks_too_long = 0;
};

midline::warning_sink counting_sink(warning_count& count) {
  return {&count, [](void* c, unsigned char) { ++static_cast<warning_count*>(c)->ignored; },
          [](void* c) { ++static_cast<warning_count*>(c)->overflows; },
          [](void* c) { ++static_cast<warning_count*>(c)->blocks_too_long; }};
}

// What one input gave: its output, its warnings and the settings it left.
struct run_result {
  std::string out;
  warning_count warnings;
  option_settings settings;
};

// Processes one input the way the driver does: attach, schedule, flush.
run_result run_input(std::string_view raw, std::size_t read_size, const option_settings& start,
                     bool bulk_path, bool wide_vectors = true) {
  const bool short_reads = read_size > 0 && raw.size() <= most_read_input;
  int fd = input_fd;
  if (short_reads)
    fd = open_short_reads(raw, read_size);
  else
    rewrite(input_fd, raw);
  midline::attach_input(input, fd);
  rewrite(output_fd, {});
  midline::attach_output(output, output_fd);
  run_result result{{}, {}, start};
  const midline::schedule_result taken =
      midline::run_schedule(input, output, start, counting_sink(result.warnings),
                            {.bulk_path = bulk_path, .wide_vectors = wide_vectors});
  if (taken.indent_taken) {
    result.settings.indent = taken.indent;
    result.settings.indent_from_text = false;
  }
  midline::flush_output(output);
  if (short_reads)
    close(fd);
  if (midline::output_failed(output))
    fail("writing to a memory file failed");
  result.out = read_all(output_fd);
  return result;
}

// ---- What the input holds: its bytes up to a Ctrl-Z ----

std::string_view up_to_ctrl_z(std::string_view raw) {
  return raw.substr(0, std::min(raw.find(static_cast<char>(midline::ctrl_z)), raw.size()));
}

// A line that ends in CR LF as text mode reads it: ending in the LF alone.
bool ends_in_crlf(std::string_view line) {
  return line.size() >= 2 && line.substr(line.size() - 2) == "\r\n";
}

std::string text_mode_line(std::string_view line) {
  std::string text(line);
  if (ends_in_crlf(line))
    text.erase(text.size() - 2, 1);
  return text;
}

bool is_printable(char c) {
  return c > ' ' && c <= '~';
}

bool is_line_end(char c) {
  return c == '\n' || c == '\f';
}

// Characters the print-line reader keeps; it drops every other one with a warning.
bool is_accepted(char c) {
  return (c >= ' ' && c <= '~') || c == '\b' || c == '\t' || c == '\r' || is_line_end(c);
}

std::string printable_only(std::string_view text) {
  std::string kept;
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept), is_printable);
  return kept;
}

// ---- Print lines: every phase keeps their boundaries ----

// Takes the text up to and including the next LF or FF, or all of it.
std::string_view take_line(std::string_view& text) {
  const auto end = std::find_if(text.begin(), text.end(), is_line_end);
  const std::size_t n =
      end == text.end() ? text.size() : static_cast<std::size_t>(end - text.begin()) + 1;
  const std::string_view line = text.substr(0, n);
  text.remove_prefix(n);
  return line;
}

// Takes the text up to and including the next CR, or all of it.
std::string_view take_segment(std::string_view& line) {
  const std::size_t cr = line.find('\r');
  const std::size_t n = cr == std::string_view::npos ? line.size() : cr + 1;
  const std::string_view segment = line.substr(0, n);
  line.remove_prefix(n);
  return segment;
}

// More than the print-line reader can store of `line` only if this exceeds the
// buffer limit: every accepted character stores one byte, a tab at most 15.
std::size_t storage_bound(std::string_view line) {
  std::size_t bound = 0;
  for (const char c : line) {
    if (c == '\t')
      bound += most_blanks_of_a_tab;
    else if (is_accepted(c))
      ++bound;
  }
  return bound;
}

// One segment of a print line as the reader stores it.
struct stored_segment {
  std::string text; // tabs expanded, rejected characters gone, trailing blanks and BS trimmed
  int leading = 0;  // blank columns of the leading run
  char terminator = 0;
};

int blanks_of_tab(int column) {
  return 8 - column % 8; // the remainder takes the sign of the column
}

// Adds one accepted character to the segment's text; returns its new column.
int store_char(std::string& text, int column, char c) {
  if (c == '\t') {
    const int n = blanks_of_tab(column);
    text.append(static_cast<std::size_t>(n), ' ');
    return column + n;
  }
  text += c;
  return c == '\b' ? column - 1 : column + 1;
}

stored_segment store_segment(std::string_view raw) {
  stored_segment s;
  if (!raw.empty() && (raw.back() == '\r' || is_line_end(raw.back()))) {
    s.terminator = raw.back();
    raw.remove_suffix(1);
  }
  int column = 0;
  bool leading_run = true;
  for (const char c : raw) {
    if (!is_accepted(c))
      continue;
    leading_run = leading_run && (c == ' ' || c == '\t');
    column = store_char(s.text, column, c);
    if (leading_run)
      s.leading = column;
  }
  while (!s.text.empty() && (s.text.back() == ' ' || s.text.back() == '\b'))
    s.text.pop_back();
  return s;
}

bool is_visible(const stored_segment& s) {
  return !s.text.empty();
}

// ---- The invariants ----

// Nothing visible is lost or invented.
void check_printables(std::string_view text, std::string_view out) {
  if (printable_only(out) != printable_only(text))
    fail("the printable characters of the output differ from those of the input");
}

std::size_t count_lf(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Lines as the head copy counts them: ended by LF only, a last line without LF counted too.
std::size_t line_total(std::string_view text) {
  return count_lf(text) + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// With nothing to centre, the output is the input up to a Ctrl-Z, byte for byte.
void check_copy_only(std::string_view text, std::string_view out, const option_settings& s) {
  if ((s.line_count == 0 || s.first_line > line_total(text)) && out != text)
    fail("an input with nothing to centre was not copied byte for byte");
}

// Where the head copy ends: after the LF of line first_line - 1, or npos when
// the input has no such line.
std::size_t head_end(std::string_view text, std::uint16_t first_line) {
  std::size_t at = 0;
  for (unsigned line = 1; line < first_line; ++line) {
    const std::size_t lf = text.find('\n', at);
    if (lf == std::string_view::npos)
      return std::string_view::npos;
    at = lf + 1;
  }
  return at;
}

std::string expected_segment(const stored_segment& s, std::size_t shift, int lead) {
  std::string out(shift, ' ');
  if (is_visible(s))
    out += s.text.substr(static_cast<std::size_t>(lead));
  if (s.terminator != 0)
    out += s.terminator;
  return out;
}

std::string written_unchanged(const std::vector<stored_segment>& segments) {
  std::string out;
  for (const auto& s : segments)
    out += s.text + (s.terminator != 0 ? std::string(1, s.terminator) : "");
  return out;
}

// The shift that the first segment's output implies; negative when none can.
long implied_shift(const stored_segment& first, std::string_view out, int lead) {
  const std::size_t spaces = std::min(out.find_first_not_of(' '), out.size());
  return static_cast<long>(spaces) - (is_visible(first) ? first.leading - lead : 0);
}

// A centred print line is either written as stored (its text width is not
// positive), or every CR-separated segment is written as one common shift of
// spaces and its stored text without the `lead` blanks that all segments
// share; a segment stored empty is the shift and its terminator alone. The
// shift is read from the first segment's output and the whole line must then
// match. With width and indent in 0..1000 and indent_from_text off, the shift
// is indent plus a pad of 0 to width / 2.
void check_centred_line(std::string_view line, std::string_view out, const option_settings& s) {
  std::vector<stored_segment> segments;
  int lead = INT16_MAX;
  while (!line.empty() || segments.empty() || segments.back().terminator == '\r') {
    segments.push_back(store_segment(take_segment(line)));
    lead = std::min(lead, segments.back().leading);
  }
  if (out == written_unchanged(segments))
    return;
  const long shift = implied_shift(segments.front(), out, lead);
  std::string centred;
  for (const auto& segment : segments)
    centred += expected_segment(segment, static_cast<std::size_t>(std::max(shift, 0L)), lead);
  if (shift < 0 || out != centred)
    fail("a centred print line is not its stored text with every segment shifted alike");
  const bool in_range = s.width >= 0 && s.width <= 1000 && s.indent >= 0 && s.indent <= 1000;
  if (in_range && !s.indent_from_text && (shift < s.indent || shift > s.indent + s.width / 2))
    fail("the pad of a centred print line exceeds half the width");
}

// Head copied unchanged, the centred print lines centred, the tail copied
// unchanged. Print lines are found in the output the way they are in the
// input, by cutting after every LF and FF: every phase writes each LF and FF
// of the input once and in order, and adds none, so the n-th piece of the
// output comes from the n-th piece of the input. The head ends after the LF of
// line first_line - 1; the next line_count pieces are centred print lines. The
// check stops at the first piece that could meet the buffer limit, where the
// reader splits a print line and the pieces no longer match the count.
void check_layout(std::string_view text, std::string_view out, const option_settings& s) {
  const std::size_t head = head_end(text, s.first_line);
  if (head == std::string_view::npos)
    return;
  if (out.substr(0, head) != text.substr(0, head))
    fail("the head copy changed the text");
  text.remove_prefix(head);
  out.remove_prefix(head);
  for (std::uint32_t centred = 0;
       !text.empty() && (s.line_count == midline::unlimited_line_count || centred < s.line_count);
       ++centred) {
    const std::string_view line = take_line(text);
    if (storage_bound(line) > midline::line_limit)
      return;
    const bool delivered = is_line_end(line.back()) || !printable_only(line).empty();
    if (!delivered) {
      if (!out.empty())
        fail("output follows a last line that holds nothing to centre");
      return;
    }
    // A CR LF comes out as it came in; the rest is checked as text mode reads
    // it. (A line stored as a CR and its LF alone may come out so without one.)
    const std::string_view out_line = take_line(out);
    if (!ends_in_crlf(line)) {
      check_centred_line(line, out_line, s);
      continue;
    }
    if (!ends_in_crlf(out_line))
      fail("a centred print line did not keep its CR LF");
    check_centred_line(text_mode_line(line), text_mode_line(out_line), s);
  }
  if (out != text)
    fail("the tail copy changed the text");
}

// Bytes of the byte-order mark written ahead of the first line of `text`: 3
// when UTF-8 text opens with one and centring starts at its first line.
std::size_t byte_order_mark_written(std::string_view text, const option_settings& s) {
  const bool written =
      s.utf8 && s.first_line <= 1 && s.line_count != 0 && text.substr(0, 3) == "\xef\xbb\xbf";
  return written ? 3 : 0;
}

// ---- UTF-8 text and kept escapes ----

// The well-formed UTF-8 characters of `text` that are not controls, decoded
// the way the reader decodes: after a bad byte, decoding resumes at the next.
std::u32string utf8_characters(std::string_view text) {
  std::u32string found;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    char32_t code = 0;
    const int length =
        midline::decode_utf8(lead, reinterpret_cast<const unsigned char*>(text.data()) + at + 1,
                             text.size() - at - 1, code);
    if (length <= 0 || midline::is_control_code(code)) {
      ++at;
      continue;
    }
    found += code;
    at += static_cast<std::size_t>(length);
  }
  return found;
}

// In UTF-8 text no well-formed character is lost or invented.
void check_utf8_characters(std::string_view text, std::string_view out) {
  if (utf8_characters(text) != utf8_characters(out))
    fail("the UTF-8 characters of the output differ from those of the input");
}

// `text` without the escapes that -e1 keeps.
std::string without_kept_escapes(std::string_view text, bool utf8) {
  std::string rest;
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    if (bytes[at] == midline::escape) {
      const int length = midline::kept_escape_length(bytes + at + 1, text.size() - at - 1, utf8);
      if (length > 0) {
        at += static_cast<std::size_t>(length);
        continue;
      }
    }
    rest += text[at++];
  }
  return rest;
}

// No line of `text` can come near the line limit: every byte stores at most
// a tab's blanks.
bool lines_well_within_limit(std::string_view text) {
  while (!text.empty()) {
    if (take_line(text).size() * most_blanks_of_a_tab > midline::line_limit)
      return false;
  }
  return true;
}

std::size_t count_crlf(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
       at = text.find("\r\n", at + 2))
    ++n;
  return n;
}

// Kept escapes fill no column and change nothing else: for an input whose
// escapes stand between whole characters (none splits a UTF-8 sequence, a
// CR LF or an escape that is not kept) and whose lines stay well within the limit, the output
// without its escapes is the output of the input without them.
void check_escapes_change_no_layout(std::string_view raw, std::size_t read_size,
                                    const option_settings& start, std::string_view out) {
  const std::string_view text = up_to_ctrl_z(raw);
  const std::string plain = without_kept_escapes(text, start.utf8);
  // A last line without its line end is delivered for a kept escape alone:
  // inputs that end without one are left out.
  if (plain.size() == text.size() || text.empty() || !is_line_end(text.back()) ||
      !lines_well_within_limit(text) || count_crlf(plain) != count_crlf(text) ||
      without_kept_escapes(plain, start.utf8).size() != plain.size() ||
      // removing them must not leave a byte-order mark opening the input
      byte_order_mark_written(plain, start) != byte_order_mark_written(text, start) ||
      (start.utf8 && utf8_characters(plain) != utf8_characters(text)))
    return;
  if (without_kept_escapes(out, start.utf8) != run_input(plain, read_size, start, true).out)
    fail("removing the kept escapes changed the rest of the output");
}

// On ASCII text, UTF-8 mode writes what byte mode writes.
void check_ascii_alike(std::string_view raw, std::size_t read_size, const option_settings& start,
                       std::string_view out) {
  if (std::any_of(raw.begin(), raw.end(), [](char c) { return (c & 0x80) != 0; }))
    return;
  option_settings bytes = start;
  bytes.utf8 = false;
  if (run_input(raw, read_size, bytes, true).out != out)
    fail("on ASCII text UTF-8 mode and byte mode wrote different bytes");
}

// ---- Blocks ----

// `text` without the blanks that begin each of its segments, and without the
// first `mark` bytes: a byte-order mark written ahead of the first line.
std::string without_segment_leads(std::string_view text, std::size_t mark) {
  std::string rest(text.substr(0, mark));
  text.remove_prefix(mark);
  bool at_start = true;
  for (const char c : text) {
    if (at_start && c == ' ')
      continue;
    rest += c;
    at_start = c == '\r' || is_line_end(c);
  }
  return rest;
}

// Blocks only move lines: for an input without escapes whose lines stay well
// within the limit, the output without the blanks that begin its segments is
// that of the lines centred alone, without them too.
void check_blocks_move_lines_only(std::string_view raw, std::size_t read_size,
                                  const option_settings& start, std::string_view out) {
  const std::string_view text = up_to_ctrl_z(raw);
  if (text.find('\x1b') != std::string_view::npos || !lines_well_within_limit(text))
    return;
  option_settings alone = start;
  alone.block_mode = option_settings::blocks::none;
  const std::size_t mark = byte_order_mark_written(text, start);
  if (without_segment_leads(out, mark) !=
      without_segment_leads(run_input(raw, read_size, alone, true).out, mark))
    fail("centring in blocks changed more than the blanks before the segments");
}

// Every segment of the output, as cut after each CR, LF and FF.
std::vector<std::string_view> output_segments(std::string_view text) {
  std::vector<std::string_view> segments;
  std::size_t at = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || is_line_end(text[i])) {
      segments.push_back(text.substr(at, i + 1 - at));
      at = i + 1;
    }
  }
  segments.push_back(text.substr(at));
  return segments;
}

std::size_t leading_blanks(std::string_view segment) {
  return std::min(segment.find_first_not_of(' '), segment.size());
}

// A block moves as one: with the whole range one block (no form feed to end
// it, nothing copied), every segment that moves at all moves by the same
// number of columns as the others, measured against the same block written
// with no room to centre in (width 0, no margin), which leaves only the
// block's common lead out.
void check_block_moves_as_one(std::string_view raw, std::size_t read_size,
                              const option_settings& start, std::string_view out) {
  const std::string_view text = up_to_ctrl_z(raw);
  if (start.block_mode != option_settings::blocks::whole_range || start.first_line > 1 ||
      start.line_count != midline::unlimited_line_count || start.indent_from_text ||
      text.find_first_of("\f\x1b") != std::string_view::npos || !lines_well_within_limit(text))
    return;
  option_settings no_room = start;
  no_room.width = 0;
  no_room.indent = 0;
  const std::string packed = run_input(raw, read_size, no_room, true).out;
  // A byte-order mark written ahead of the first line does not move.
  const std::size_t mark = byte_order_mark_written(text, start);
  const auto moved = output_segments(out.substr(mark));
  const auto still = output_segments(std::string_view(packed).substr(mark));
  if (moved.size() != still.size())
    fail("a block written with and without room to centre has different segments");
  std::size_t shift = 0;
  for (std::size_t i = 0; i < moved.size(); ++i) {
    const std::size_t by = leading_blanks(moved[i]) - leading_blanks(still[i]);
    if (moved[i] == still[i])
      continue;
    if (shift != 0 && by != shift)
      fail("the segments of one block moved by different numbers of columns");
    shift = by;
  }
}

// The bulk path only moves lines faster: with it off the engine writes the
// same bytes, warns alike and leaves the same settings.
void check_bulk_agrees(const run_result& bulk, const run_result& one_by_one) {
  if (bulk.out != one_by_one.out)
    fail("the bulk path and the line-by-line path wrote different bytes");
  if (bulk.warnings.ignored != one_by_one.warnings.ignored ||
      bulk.warnings.overflows != one_by_one.warnings.overflows ||
      bulk.warnings.blocks_too_long != one_by_one.warnings.blocks_too_long)
    fail("the bulk path and the line-by-line path warned differently");
  if (bulk.settings.indent != one_by_one.settings.indent ||
      bulk.settings.indent_from_text != one_by_one.settings.indent_from_text)
    fail("the bulk path and the line-by-line path left different settings");
}

// Checks one input processed with `settings` in force, and leaves in it what
// the input left.
std::string check_input(std::string_view raw, std::size_t read_size, option_settings& settings) {
  checked = settings;
  const run_result bulk = run_input(raw, read_size, settings, true);
  const run_result one_by_one = run_input(raw, read_size, settings, false);
  check_bulk_agrees(bulk, one_by_one);
  // The bulk path sorts bytes with AVX2 where the processor has it: the
  // baseline vectors must give the same.
  check_bulk_agrees(run_input(raw, read_size, settings, true, false), one_by_one);
  const std::string_view text = up_to_ctrl_z(raw);
  check_printables(text, bulk.out);
  check_copy_only(text, bulk.out, checked);
  // The layout model reads bytes, line by line; the other modes have
  // invariants of their own.
  const bool in_blocks = checked.block_mode != option_settings::blocks::none;
  if (!checked.utf8 && !checked.keep_escapes && !in_blocks)
    check_layout(text, bulk.out, checked);
  if (in_blocks) {
    check_blocks_move_lines_only(raw, read_size, checked, bulk.out);
    check_block_moves_as_one(raw, read_size, checked, bulk.out);
  }
  if (checked.utf8) {
    check_utf8_characters(text, bulk.out);
    check_ascii_alike(raw, read_size, checked, bulk.out);
  }
  if (checked.keep_escapes)
    check_escapes_change_no_layout(raw, read_size, checked, bulk.out);
  settings = bulk.settings;
  return bulk.out;
}

// ---- The fuzz input ----

std::uint16_t read16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

option_settings settings_from(const std::uint8_t* header) {
  option_settings s;
  s.width = static_cast<std::int16_t>(read16(header));
  s.indent = static_cast<std::int16_t>(read16(header + 2));
  s.first_line = read16(header + 4);
  s.line_count =
      (header[8] & flag_unlimited) != 0 ? midline::unlimited_line_count : read16(header + 6);
  s.indent_from_text = (header[8] & flag_indent_from_text) != 0;
  s.utf8 = (header[8] & flag_utf8) != 0;
  s.ambiguous_wide = (header[8] & flag_ambiguous_wide) != 0;
  s.keep_escapes = (header[8] & flag_keep_escapes) != 0;
  s.clusters = (header[8] & flag_clusters) != 0;
  if ((header[8] & flag_blocks) != 0)
    s.block_mode = (header[11] & 1) == 0 ? option_settings::blocks::between_blank_lines
                                         : option_settings::blocks::whole_range;
  return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  input_fd = memfd_create("midline-fuzz-input", 0);
  output_fd = memfd_create("midline-fuzz-output", 0);
  if (input_fd < 0 || output_fd < 0)
    fail("cannot set up the memory files");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < header_size)
    return -1;
  option_settings settings = settings_from(data);
  const bool repeat = (data[8] & flag_repeat) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + header_size),
                              size - header_size);
  const std::size_t split = repeat ? rest.size() : read16(data + 9) % (rest.size() + 1);
  const std::size_t read_size = data[11];
  const bool settings_fixed = !settings.indent_from_text;
  const std::string first = check_input(rest.substr(0, split), read_size, settings);
  const std::string second = check_input(repeat ? rest : rest.substr(split), read_size, settings);
  if (repeat && settings_fixed && first != second)
    fail("the same input gave a different output the second time");
  return 0;
}
