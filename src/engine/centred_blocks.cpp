/*
 * Gathers print lines into storage of fixed size so that a whole block moves right by one shift.
 * Each line's text goes to the end of block.text, copied by hold_line or written in place by
 * hold_plain_line, and is recorded as a held_line. append takes each member's lead and extent into
 * the block's. write_block works out one shift from the block's smallest lead to its largest
 * extent, writes each line, then empties the block. open_block_store must succeed before any line
 * is held.
 */
#include "engine/centred_blocks.h"

#include "engine/bulk_copy.h"
#include "engine/plain_lines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace midline {

namespace {

std::int16_t text_width(std::int16_t lead, std::int16_t extent) {
  return static_cast<std::int16_t>(extent - lead);
}

// Points into the block's text, so the centred writer treats a held line like a print line.
stored_line held_form(const block_store& block, const held_line& held) {
  return {block.text + held.offset, held.length,   held.lead,       held.extent,
          held.overprinted,         held.crlf_end, held.has_escapes};
}

// Writes a held line of one segment without kept escapes behind `shift`
// blanks, without its first `lead` bytes (blanks), straight into the output
// buffer; false, writing nothing, when the buffer could not take it at once.
bool write_one_segment(const block_store& block, const held_line& held, std::int16_t lead,
                       std::size_t shift, output_stream& out) {
  const std::size_t n = held.length - static_cast<std::size_t>(lead);
  // Blanks and text, one byte for the extra CR of a CR LF end, and a block of slack each for
  // fill_blanks and copy_text. For shift 10 and n 30 this is 10 + 30 + 1 + 128 = 169.
  const std::size_t room = shift + n + 1 + 2 * copy_block;
  if (room > output_buffer_size || output_failed(out))
    return false;
  unsigned char* to = fill_blanks(output_reserve(out, room), shift);
  const auto* const text = reinterpret_cast<const unsigned char*>(block.text + held.offset + lead);
  // The stored line ends in one line-end byte, written here as CR LF.
  if (held.crlf_end) {
    to = copy_text(to, text, n - 1);
    *to++ = carriage_return;
    *to++ = line_feed;
  } else {
    to = copy_text(to, text, n);
  }
  // Commits only the bytes up to `to`, measured from where the reservation began, so the slack
  // written past it is dropped.
  output_commit(out, static_cast<std::size_t>(to - (out.buffer + out.used)));
  return true;
}

} // namespace

bool is_block_member(const print_line& line) {
  return text_width(line.lead, line.extent) > 0;
}

bool is_block_member(const held_line& line) {
  return text_width(line.lead, line.extent) > 0;
}

bool ends_page(const block_store& block, const held_line& line) {
  return line.length > 0 && block.text[line.offset + line.length - 1] == form_feed;
}

bool open_block_store(block_store& block) {
  block = {};
  block.text = static_cast<char*>(std::malloc(block_byte_limit + plain_store_room));
  block.lines = static_cast<held_line*>(std::malloc(block_line_limit * sizeof(held_line)));
  if (block.text != nullptr && block.lines != nullptr)
    return true;
  // Frees whichever allocation did succeed.
  close_block_store(block);
  return false;
}

void close_block_store(block_store& block) {
  std::free(block.text);
  std::free(block.lines);
  block.text = nullptr;
  block.lines = nullptr;
}

bool fits_in_block(const block_store& block, const print_line& line) {
  // `used` never exceeds block_byte_limit, so this subtraction cannot wrap.
  return block.count < block_line_limit && line.line_length <= block_byte_limit - block.used;
}

namespace {

// Appends the record of a line whose text was stored at the end of the held
// text, and takes its measures into the block's.
void append(block_store& block, const held_line& line) {
  block.lines[block.count++] = line;
  block.used += line.length;
  if (!is_block_member(line))
    return;
  // The first member sets lead and extent outright rather than comparing with stale values.
  // Members with leads 4 and 2 and extents 20 and 30 give lead 2 and extent 30, a text width of
  // 28.
  block.lead = block.has_members ? std::min(block.lead, line.lead) : line.lead;
  block.extent = block.has_members ? std::max(block.extent, line.extent) : line.extent;
  block.has_members = true;
}

} // namespace

void hold_line(block_store& block, const print_line& line) {
  std::memcpy(block.text + block.used, line.line_buffer, line.line_length);
  append(block,
         {static_cast<std::uint32_t>(block.used), static_cast<std::uint16_t>(line.line_length),
          line.lead, line.extent, line.overprinted, line.crlf_end, line.has_escapes});
}

bool hold_plain_line(block_store& block, input_stream& in, const option_settings& settings,
                     bool wide_vectors) {
  // The line's length is not known before it is stored, so room for a full line buffer is
  // required.
  if (block.count == block_line_limit || block_byte_limit - block.used < line_buffer_size)
    return false;
  plain_store stored;
  if (!store_plain_line(in, settings, block.text + block.used, stored, wide_vectors))
    return false;
  append(block, {static_cast<std::uint32_t>(block.used), static_cast<std::uint16_t>(stored.length),
                 stored.lead, stored.extent, false, stored.crlf_end, false});
  return true;
}

void write_block(block_store& block, const option_settings& settings, output_stream& out) {
  const std::size_t shift =
      block.has_members ? centring_shift(text_width(block.lead, block.extent), settings) : 0;
  for (std::size_t i = 0; i < block.count; ++i) {
    const held_line& held = block.lines[i];
    const bool member = is_block_member(held);
    // Non-members pass lead 0 and shift 0 and go out unchanged. When the buffer cannot take the
    // line at once, the slower writer below is used.
    if (!held.overprinted && !held.has_escapes &&
        write_one_segment(block, held, member ? block.lead : 0, member ? shift : 0, out))
      continue;
    const stored_line line = held_form(block, held);
    if (member)
      write_shifted(line, block.lead, shift, out);
    else
      write_unchanged(line, out);
  }
  block.used = 0;
  block.count = 0;
  // A stale lead and extent are harmless, since append overwrites them while has_members is false;
  // `warned` is kept.
  block.has_members = false;
}

} // namespace midline
