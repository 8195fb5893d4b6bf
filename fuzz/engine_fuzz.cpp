// Fuzzes the centring engine through the same fd-level input and buffered
// output that a real run uses, two inputs in a row so that state left over
// from the first shows in the second, and checks what must hold for every
// input beyond not crashing. An input may arrive in short reads, as from a
// pipe, so that a line or a CR LF pair can straddle two of them. Every input
// is centred with wide vectors (where the processor has them), narrow ones
// and none, which must agree byte for byte and warn alike. Each line of the
// centred range is measured again by the plain reference measure of the
// tests: the output must be the head copied, every line (or block of lines)
// written as the reference places it, and the tail copied; measure_line,
// called on the line directly with every vector width, must agree with the
// reference too.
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
//   byte  11    bits 0-5: largest read of the input in bytes; 0: the whole
//               input at once (as also for an input over 64 KiB); bit 1
//               also: text aligned right, not centred;
//               bit 6: long_blanks blanks go before the text;
//               bit 7: the text's first line is repeated until it holds
//               long_line bytes (its line end once, after them)
//   byte  12    nonzero: each ESC of the text and the byte after it become
//               an escape sequence drawn by that byte, complete or broken
//               (see with_drawn_escapes)
//   the rest    the text: the first input, then the second

#include "engine/columns/byte_classify.h"
#include "engine/columns/text_units.h"
#include "engine/io/text_input.h"
#include "engine/io/text_output.h"
#include "engine/measure/line_emit.h"
#include "engine/measure/line_measure.h"
#include "engine/schedule/centred_blocks.h"
#include "engine/schedule/stream_schedule.h"
#include "engine/settings.h"
#include "engine/warning_sink.h"

#include "support/reference_measure.h"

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
using midline::text_mode;
using midline::vector_width;
using midline::test_support::reference_line;
using midline::test_support::reference_measure;

constexpr std::size_t header_size = 13;
constexpr unsigned flag_indent_from_text = 1;
constexpr unsigned flag_unlimited = 2;
constexpr unsigned flag_repeat = 4;
constexpr unsigned flag_utf8 = 8;
constexpr unsigned flag_ambiguous_wide = 16;
constexpr unsigned flag_keep_escapes = 32;
constexpr unsigned flag_clusters = 64;
constexpr unsigned flag_blocks = 128;
constexpr unsigned read_size_bits = 63;
constexpr unsigned flag_long_blanks = 64;
constexpr unsigned flag_long_line = 128;
// Lines of thousands of bytes, which the mutations alone seldom make: far
// past the 1023 bytes that once cut a line, past 32767 columns with tabs.
constexpr std::size_t long_blanks = 5000;
constexpr std::size_t long_line = 4096;
// Short reads come from the records of a socket, which must all fit in its buffer.
constexpr std::size_t most_reads = 64;
constexpr std::size_t most_read_input = 64 * 1024;
// What a line's bytes are followed by in its own buffer, so that a measure
// that reads ahead in vectors stays within it.
constexpr std::size_t line_padding = 128;
// Escape sequences drawn into one fuzz input at most, so that it stays small.
constexpr std::size_t most_drawn_escapes = 32;

int input_fd = -1;
int output_fd = -1;
int line_fd = -1;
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

// The vector widths every input is centred with; the first is checked at length.
std::vector<vector_width> vector_widths() {
  std::vector<vector_width> widths = {vector_width::narrow, vector_width::none};
  if (midline::processor_has_avx2())
    widths.push_back(vector_width::wide);
  return widths;
}

const std::vector<vector_width> all_widths = vector_widths();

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
  std::size_t escapes = 0;
  std::size_t overflows = 0;
  std::size_t blocks_too_long = 0;
};

midline::warning_sink counting_sink(warning_count& count) {
  return {&count, [](void* c, unsigned char) { ++static_cast<warning_count*>(c)->ignored; },
          [](void* c) { ++static_cast<warning_count*>(c)->escapes; },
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
                     vector_width vectors = vector_width::narrow) {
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
  const midline::engine_options options{.vector_classification = vectors != vector_width::none,
                                        .wide_vectors = vectors == vector_width::wide};
  const midline::schedule_result taken =
      midline::run_schedule(input, output, start, counting_sink(result.warnings), options);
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

// ---- What the input holds: its bytes up to a Ctrl-Z, in lines ----

std::string_view up_to_ctrl_z(std::string_view raw) {
  return raw.substr(0, std::min(raw.find(static_cast<char>(midline::ctrl_z)), raw.size()));
}

bool is_printable(char c) {
  return c > ' ' && c <= '~';
}

bool is_line_end(char c) {
  return c == '\n' || c == '\f';
}

std::string printable_only(std::string_view text) {
  std::string kept;
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept), is_printable);
  return kept;
}

// Takes the text up to and including the next LF or FF, or all of it: a line
// as the engine finds it, a CR LF its line end.
std::string_view take_line(std::string_view& text) {
  const std::size_t end = text.find_first_of("\n\f");
  const std::size_t n = end == std::string_view::npos ? text.size() : end + 1;
  const std::string_view line = text.substr(0, n);
  text.remove_prefix(n);
  return line;
}

// Bytes of a line before its line end.
std::size_t text_length(std::string_view line) {
  if (line.empty() || !is_line_end(line.back()))
    return line.size();
  return line.size() - (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n" ? 2 : 1);
}

std::size_t count_lines(std::string_view text) {
  std::size_t n = 0;
  while (!text.empty()) {
    take_line(text);
    ++n;
  }
  return n;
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

// Bytes of the byte-order mark written ahead of the first line of `text`: 3
// when UTF-8 text opens with one and centring starts at its first line.
std::size_t byte_order_mark_written(std::string_view text, const option_settings& s) {
  const bool written =
      s.utf8 && s.first_line <= 1 && s.line_count != 0 && text.substr(0, 3) == "\xef\xbb\xbf";
  return written ? 3 : 0;
}

// ---- Each line's measure against the reference ----

// Measures `line` with measure_line from a buffer of its own, with every
// vector width, and writes it unmoved; all must be what the reference makes
// of it.
void check_measure(std::string_view line, const text_mode& mode, const reference_line& want) {
  std::vector<unsigned char> buffer(line.size() + line_padding);
  std::copy(line.begin(), line.end(), buffer.begin());
  const unsigned char* const begin = buffer.data();
  const unsigned char* const end = begin + text_length(line);
  const midline::line_view view{
      .begin = begin, .end = end, .next = begin + line.size(), .plain_end = begin};
  for (const vector_width w : all_widths) {
    warning_count count;
    midline::line_measure m;
    midline::measure_line(view, mode, w, counting_sink(count), m);
    if (m.lead != want.lead || m.extent != want.extent)
      fail("measure_line and the reference measure differ in lead or extent");
    if (m.visible != want.visible)
      fail("measure_line and the reference measure differ in what is visible");
    if (count.ignored != want.rejected || count.escapes != want.escapes_dropped ||
        count.overflows != 0 || count.blocks_too_long != 0)
      fail("measure_line and the reference measure drop different bytes");
    rewrite(line_fd, {});
    midline::attach_output(output, line_fd);
    midline::emit_line(view, m, mode, w, 0, 0, output);
    midline::flush_output(output);
    if (read_all(line_fd) != want.unmoved)
      fail("a line written unmoved is not the reference's text");
  }
}

// ---- The layout: the copy phases, and every centred line as the reference places it ----

// A line of the centring phase, with what the reference makes of it.
struct centred_line {
  std::string_view bytes;
  reference_line measure;
  bool member = false; // has text to place
};

bool has_text_to_place(const reference_line& r) {
  return r.extent > r.lead;
}

std::size_t leading_spaces(std::string_view text) {
  return std::min(text.find_first_not_of(' '), text.size());
}

// Whether the lines centred together end after `line`: each line stands
// alone without blocks; between blank lines, a line with nothing to place
// ends its block; a form feed ends any block.
bool ends_group(const centred_line& line, const option_settings& s) {
  if (s.block_mode == option_settings::blocks::none)
    return true;
  if (line.bytes.back() == '\f')
    return true;
  return s.block_mode == option_settings::blocks::between_blank_lines && !line.member;
}

// The margin in force: the one given, or the lead of the first line measured
// as a number given to -i would be.
std::int16_t margin(const option_settings& s, const std::vector<centred_line>& lines) {
  if (!s.indent_from_text)
    return s.indent;
  return static_cast<std::int16_t>(lines.empty() ? 0 : lines.front().measure.lead);
}

// Checks a group of lines written as one (a block, or one line alone) at the
// start of `out` and takes them from it: its members all move by one shift
// with the group's lead passed over, and the others are written unmoved.
// The shift is read from the first member's output and, with width and
// margin in 0..1000, is the margin and the pad that centres the group's text
// or ends it at the line length.
void check_group(const centred_line* first, const centred_line* last, std::string_view& out,
                 const option_settings& s, std::int16_t indent) {
  std::int32_t lead = INT32_MAX;
  std::int32_t extent = 0;
  for (const centred_line* line = first; line != last; ++line)
    if (line->member) {
      lead = std::min(lead, line->measure.lead);
      extent = std::max(extent, line->measure.extent);
    }
  long shift = -1;
  for (const centred_line* line = first; line != last; ++line) {
    const std::string_view written = take_line(out);
    if (!line->member) {
      if (written != line->measure.unmoved)
        fail("a line with nothing to place was not written unmoved");
      continue;
    }
    const std::string unshifted = midline::test_support::placed(line->measure, lead, 0);
    if (shift < 0)
      shift =
          static_cast<long>(leading_spaces(written)) - static_cast<long>(leading_spaces(unshifted));
    if (shift < 0 || written != midline::test_support::placed(line->measure, lead,
                                                              static_cast<std::size_t>(shift)))
      fail("a centred line is not the reference's text with its segments shifted alike");
  }
  if (shift < 0)
    return;
  const std::int32_t text_width = extent - lead;
  if (s.width >= 0 && s.width <= 1000 && indent >= 0 && indent <= 1000) {
    const long spare = s.width - text_width;
    const bool right = s.align == option_settings::alignment::right;
    const long pad = text_width <= s.width - indent ? (right ? spare : spare / 2) : 0;
    if (shift != indent + pad)
      fail("a placed line is not moved by the margin and the room left, or half of it");
  }
}

// Head copied unchanged, the centred lines written as the reference places
// them, the tail copied unchanged, and a warning for each byte the measured
// lines drop. Lines are found in the output as in the input, by cutting after
// every LF and FF: every phase writes each LF and FF of the input once and in
// order, and adds none.
void check_layout(std::string_view text, const run_result& run, const option_settings& s) {
  std::string_view out = run.out;
  const std::size_t mark = byte_order_mark_written(text, s);
  if (out.substr(0, mark) != text.substr(0, mark))
    fail("the byte-order mark was not written first");
  text.remove_prefix(mark);
  out.remove_prefix(mark);
  const std::size_t head = head_end(text, s.first_line);
  if (head == std::string_view::npos) {
    if (out != text || run.warnings.ignored != 0 || run.warnings.escapes != 0)
      fail("an input that ends within the head was not copied byte for byte, without warnings");
    return;
  }
  if (out.substr(0, head) != text.substr(0, head))
    fail("the head copy changed the text");
  text.remove_prefix(head);
  out.remove_prefix(head);
  if (s.block_mode != option_settings::blocks::none &&
      count_lines(text) >= midline::block_line_limit)
    return; // a block past its limits is written in parts
  const text_mode mode = midline::text_mode_of(s);
  std::vector<centred_line> lines;
  std::size_t dropped = 0;
  std::size_t escapes_dropped = 0;
  bool last_dropped = false;
  while (!text.empty() &&
         (s.line_count == midline::unlimited_line_count || lines.size() < s.line_count)) {
    const std::string_view line = take_line(text);
    if (text_length(line) > midline::line_byte_limit)
      return; // written as it came; no input here is so long
    centred_line c{line, reference_measure(line, mode)};
    c.member = has_text_to_place(c.measure);
    check_measure(line, mode, c.measure);
    dropped += c.measure.rejected;
    escapes_dropped += c.measure.escapes_dropped;
    // A last line with nothing visible is no print line: it is not written.
    if (!is_line_end(line.back()) && !c.measure.visible) {
      last_dropped = true;
      break;
    }
    lines.push_back(std::move(c));
  }
  const std::int16_t indent = margin(s, lines);
  for (std::size_t from = 0, to = 0; from < lines.size(); from = to) {
    do
      ++to;
    while (to < lines.size() && !ends_group(lines[to - 1], s));
    check_group(lines.data() + from, lines.data() + to, out, s, indent);
  }
  if (last_dropped && !out.empty())
    fail("output follows a last line that holds nothing visible");
  if (!last_dropped && out != text)
    fail("the tail copy changed the text");
  if (run.warnings.ignored != dropped || run.warnings.escapes != escapes_dropped ||
      run.warnings.overflows != 0)
    fail("the warnings are not one for each byte and escape sequence dropped from the measured "
         "lines");
  if (s.indent_from_text && !lines.empty() && run.settings.indent != indent)
    fail("the margin taken from the text is not the lead of the first line");
}

// ---- Properties that hold whatever the measure ----

// Whether `part` is `whole` with some of its elements left out.
template <class Text> bool left_out_of(const Text& part, const Text& whole) {
  auto at = whole.begin();
  for (const auto c : part) {
    at = std::find(at, whole.end(), c);
    if (at == whole.end())
      return false;
    ++at;
  }
  return true;
}

// Nothing visible is invented, and nothing is lost but with the escape
// sequences that -e1 drops whole.
void check_printables(std::string_view text, std::string_view out, const option_settings& s) {
  const std::string shown = printable_only(out);
  const std::string given = printable_only(text);
  if (s.keep_escapes ? !left_out_of(shown, given) : shown != given)
    fail("the printable characters of the output differ from those of the input");
}

// Lines as the head copy counts them: ended by LF only, a last line without LF counted too.
std::size_t line_total(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
         (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// With nothing to centre, the output is the input up to a Ctrl-Z, byte for byte.
void check_copy_only(std::string_view text, std::string_view out, const option_settings& s) {
  if ((s.line_count == 0 || s.first_line > line_total(text)) && out != text)
    fail("an input with nothing to centre was not copied byte for byte");
}

// The well-formed UTF-8 characters of `text` that are not controls, decoded
// the way the measure decodes: after a bad byte, decoding resumes at the next.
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

// In UTF-8 text no well-formed character is invented, and none is lost but
// with the escape sequences that -e1 drops whole.
void check_utf8_characters(std::string_view text, std::string_view out, const option_settings& s) {
  const std::u32string shown = utf8_characters(out);
  const std::u32string given = utf8_characters(text);
  if (s.keep_escapes ? !left_out_of(shown, given) : shown != given)
    fail("the UTF-8 characters of the output differ from those of the input");
}

// The escape that an ESC at `at` begins, as the reference reads it. No form
// reaches past a line end, so the whole text may follow.
midline::test_support::reference_escape escape_at(std::string_view text, std::size_t at,
                                                  bool utf8) {
  return midline::test_support::escape_after(text.substr(at + 1), utf8);
}

// `text` without the escapes that -e1 keeps.
std::string without_kept_escapes(std::string_view text, bool utf8) {
  using kind = midline::test_support::reference_escape::kind;
  std::string rest;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\x1b') {
      const auto e = escape_at(text, at, utf8);
      if (e.what == kind::kept) {
        at += e.length;
        continue;
      }
    }
    rest += text[at++];
  }
  return rest;
}

// The escapes of `text` that -e1 does not keep, in order: each sequence
// dropped whole, and each ESC that begins none.
std::vector<std::string_view> escapes_not_kept(std::string_view text, bool utf8) {
  using kind = midline::test_support::reference_escape::kind;
  std::vector<std::string_view> found;
  for (std::size_t at = text.find('\x1b'); at != std::string_view::npos;
       at = text.find('\x1b', at)) {
    const auto e = escape_at(text, at, utf8);
    if (e.what != kind::kept)
      found.push_back(text.substr(at, std::max<std::size_t>(e.length, 1)));
    at += std::max<std::size_t>(e.length, 1);
  }
  return found;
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
// CR LF or an escape that is not kept, nor ends one that runs into it), the
// output without its escapes is the output of the input without them.
void check_escapes_change_no_layout(std::string_view raw, std::size_t read_size,
                                    const option_settings& start, std::string_view out) {
  const std::string_view text = up_to_ctrl_z(raw);
  const std::string plain = without_kept_escapes(text, start.utf8);
  // A last line without its line end is delivered for a kept escape alone:
  // inputs that end without one are left out.
  if (plain.size() == text.size() || text.empty() || !is_line_end(text.back()) ||
      count_crlf(plain) != count_crlf(text) ||
      without_kept_escapes(plain, start.utf8).size() != plain.size() ||
      escapes_not_kept(plain, start.utf8) != escapes_not_kept(text, start.utf8) ||
      // removing them must not leave a byte-order mark opening the input
      byte_order_mark_written(plain, start) != byte_order_mark_written(text, start) ||
      (start.utf8 && utf8_characters(plain) != utf8_characters(text)))
    return;
  if (without_kept_escapes(out, start.utf8) != run_input(plain, read_size, start).out)
    fail("removing the kept escapes changed the rest of the output");
}

// On ASCII text, UTF-8 mode writes what byte mode writes.
void check_ascii_alike(std::string_view raw, std::size_t read_size, const option_settings& start,
                       std::string_view out) {
  if (std::any_of(raw.begin(), raw.end(), [](char c) { return (c & 0x80) != 0; }))
    return;
  option_settings bytes = start;
  bytes.utf8 = false;
  if (run_input(raw, read_size, bytes).out != out)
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

// Blocks only move lines: for an input without escapes, the output without
// the blanks that begin its segments is that of the lines centred alone,
// without them too.
void check_blocks_move_lines_only(std::string_view raw, std::size_t read_size,
                                  const option_settings& start, std::string_view out) {
  const std::string_view text = up_to_ctrl_z(raw);
  if (text.find('\x1b') != std::string_view::npos)
    return;
  option_settings alone = start;
  alone.block_mode = option_settings::blocks::none;
  const std::size_t mark = byte_order_mark_written(text, start);
  if (without_segment_leads(out, mark) !=
      without_segment_leads(run_input(raw, read_size, alone).out, mark))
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

// A block moves as one: with the whole range one block (no form feed to end
// it, nothing copied, within the block's limits), every segment that moves at
// all moves by the same number of columns as the others, measured against the
// same block written with no room to centre in (width 0, no margin), which
// leaves only the block's common lead out.
void check_block_moves_as_one(std::string_view raw, std::size_t read_size,
                              const option_settings& start, std::string_view out) {
  const std::string_view text = up_to_ctrl_z(raw);
  if (start.block_mode != option_settings::blocks::whole_range || start.first_line > 1 ||
      start.line_count != midline::unlimited_line_count || start.indent_from_text ||
      text.find_first_of("\f\x1b") != std::string_view::npos ||
      count_lines(text) >= midline::block_line_limit)
    return;
  option_settings no_room = start;
  no_room.width = 0;
  no_room.indent = 0;
  const std::string packed = run_input(raw, read_size, no_room).out;
  // A byte-order mark written ahead of the first line does not move.
  const std::size_t mark = byte_order_mark_written(text, start);
  const auto moved = output_segments(out.substr(mark));
  const auto still = output_segments(std::string_view(packed).substr(mark));
  if (moved.size() != still.size())
    fail("a block written with and without room to centre has different segments");
  std::size_t shift = 0;
  for (std::size_t i = 0; i < moved.size(); ++i) {
    const std::size_t by = leading_spaces(moved[i]) - leading_spaces(still[i]);
    if (moved[i] == still[i])
      continue;
    if (shift != 0 && by != shift)
      fail("the segments of one block moved by different numbers of columns");
    shift = by;
  }
}

// ---- One input ----

// The vectors only classify bytes faster: without them, or with narrower
// ones, the engine writes the same bytes, warns alike and leaves the same
// settings.
void check_vectors_agree(const run_result& one, const run_result& other) {
  if (one.out != other.out)
    fail("centring with different vector widths wrote different bytes");
  if (one.warnings.ignored != other.warnings.ignored ||
      one.warnings.escapes != other.warnings.escapes ||
      one.warnings.overflows != other.warnings.overflows ||
      one.warnings.blocks_too_long != other.warnings.blocks_too_long)
    fail("centring with different vector widths warned differently");
  if (one.settings.indent != other.settings.indent ||
      one.settings.indent_from_text != other.settings.indent_from_text)
    fail("centring with different vector widths left different settings");
}

// Checks one input processed with `settings` in force, and leaves in it what
// the input left.
std::string check_input(std::string_view raw, std::size_t read_size, option_settings& settings) {
  checked = settings;
  const run_result run = run_input(raw, read_size, settings, all_widths.front());
  for (std::size_t i = 1; i < all_widths.size(); ++i)
    check_vectors_agree(run, run_input(raw, read_size, settings, all_widths[i]));
  const std::string_view text = up_to_ctrl_z(raw);
  check_layout(text, run, checked);
  check_printables(text, run.out, checked);
  check_copy_only(text, run.out, checked);
  if (checked.block_mode != option_settings::blocks::none) {
    check_blocks_move_lines_only(raw, read_size, checked, run.out);
    check_block_moves_as_one(raw, read_size, checked, run.out);
  }
  if (checked.utf8) {
    check_utf8_characters(text, run.out, checked);
    check_ascii_alike(raw, read_size, checked, run.out);
  }
  if (checked.keep_escapes)
    check_escapes_change_no_layout(raw, read_size, checked, run.out);
  settings = run.settings;
  return run.out;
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
  if ((header[11] & 2) != 0)
    s.align = option_settings::alignment::right;
  return s;
}

// ---- Escape sequences drawn into the text ----

// `n` bytes of `pattern` repeated.
std::string repeated(std::string_view pattern, std::size_t n) {
  std::string bytes;
  while (bytes.size() < n)
    bytes += pattern;
  bytes.resize(n);
  return bytes;
}

// An escape sequence: `opening`, then `n` bytes of `filler` (never empty),
// then `closing`.
// Lengths 11 to 15 make the whole sequence 1021 to 1025 bytes long, around
// the 1023 that a complete one may take.
struct escape_pattern {
  std::string_view opening;
  std::string_view filler;
  std::string_view closing;
};

// Complete sequences of every form, kept and dropped, then broken and
// unended ones; the high bytes of the fillers are UTF-8 text.
constexpr escape_pattern escape_patterns[] = {
    {"\x1b[", "1;3:4", "m"},                     // SGR: kept
    {"\x1b[", "0", "K"},                         // erase: kept with no parameter or "0"
    {"\x1b[?", "25;", "l"},                      // a private CSI: dropped
    {"\x1b[", "1", " q"},                        // a CSI with an intermediate byte: dropped
    {"\x1b]0;", "title \xc3\xa9 ", "\x07"},      // OSC ended by BEL: dropped
    {"\x1b]2;", "title", "\x1b\\"},              // OSC ended by ST: dropped
    {"\x1b]8;;http://", "a/\xc3\xa9", "\x1b\\"}, // a hyperlink: kept in UTF-8 text
    {"\x1b]8;;\xc2\x85", "a", "\x07"},           // a hyperlink with a C1 control: dropped
    {"\x1bP", "q#0;", "\x1b\\"},                 // DCS: dropped
    {"\x1b_", "apc \xe4\xb8\xad", "\x1b\\"},     // APC: dropped
    {"\x1b", " (", "B"},                         // nF: dropped
    {"\x1b[1 ", "2", "m"},                       // a parameter after an intermediate: broken
    {"\x1b]0;", "title", "\t\x07"},              // a tab before the BEL: broken
    {"\x1b]0;", "title", ""},                    // unended, unless the text ends it
    {"\x1bP", "q", "\x07"},                      // a DCS ended by BEL: broken
    {"\x1b", "(", ""},                           // nF unended, unless the text ends it
};

// The sequence that `pick` draws: its pattern in bits 0-3, its length in
// bits 4-7.
std::string drawn_escape(unsigned char pick) {
  constexpr std::size_t lengths[] = {0, 1, 2, 3, 5, 8, 13, 40, 200, 600, 1000};
  constexpr std::size_t first_total = 1021;
  const escape_pattern& e = escape_patterns[pick & 15];
  const std::size_t length_pick = pick >> 4;
  const std::size_t frame = e.opening.size() + e.closing.size();
  const std::size_t n = length_pick < std::size(lengths)
                            ? lengths[length_pick]
                            : first_total + (length_pick - std::size(lengths)) - frame;
  return std::string(e.opening) + repeated(e.filler, n) + std::string(e.closing);
}

// With escapes drawn (byte 12 nonzero), each ESC of the text and the byte
// after it become the sequence that byte draws, for the first
// most_drawn_escapes; the ESC bytes after those stay as they are.
std::string with_drawn_escapes(std::string_view text, bool draw) {
  if (!draw)
    return std::string(text);
  std::string drawn;
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\x1b' && at + 1 < text.size() && count < most_drawn_escapes) {
      drawn += drawn_escape(static_cast<unsigned char>(text[++at]));
      ++count;
    } else {
      drawn += text[at];
    }
  }
  return drawn;
}

// The text with its first line made long as byte 11 asks.
std::string grown(std::string_view text, unsigned flags) {
  std::string first;
  if ((flags & flag_long_blanks) != 0)
    first.assign(long_blanks, ' ');
  std::string_view rest = text;
  const std::string_view line = take_line(rest);
  const std::string_view line_text = line.substr(0, text_length(line));
  do
    first += line_text;
  while ((flags & flag_long_line) != 0 && !line_text.empty() && first.size() < long_line);
  first += line.substr(line_text.size());
  return first + std::string(rest);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  input_fd = memfd_create("midline-fuzz-input", 0);
  output_fd = memfd_create("midline-fuzz-output", 0);
  line_fd = memfd_create("midline-fuzz-line", 0);
  if (input_fd < 0 || output_fd < 0 || line_fd < 0)
    fail("cannot set up the memory files");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < header_size)
    return -1;
  option_settings settings = settings_from(data);
  const bool repeat = (data[8] & flag_repeat) != 0;
  const std::string text = grown(
      with_drawn_escapes({reinterpret_cast<const char*>(data + header_size), size - header_size},
                         data[12] != 0),
      data[11]);
  const std::string_view rest = text;
  const std::size_t split = repeat ? rest.size() : read16(data + 9) % (rest.size() + 1);
  const std::size_t read_size = data[11] & read_size_bits;
  const bool settings_fixed = !settings.indent_from_text;
  const std::string first = check_input(rest.substr(0, split), read_size, settings);
  const std::string second = check_input(repeat ? rest : rest.substr(split), read_size, settings);
  if (repeat && settings_fixed && first != second)
    fail("the same input gave a different output the second time");
  return 0;
}
