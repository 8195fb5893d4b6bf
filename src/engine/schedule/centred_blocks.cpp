#include "engine/schedule/centred_blocks.h"

#include "engine/io/byte_strokes.h"
#include "engine/measure/line_emit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace midline {

namespace {

// A held line as a view of the block's bytes. Nothing is known to be plain:
// the walk looks for itself.
line_view view_of(const block_store& block, const held_line& held) {
  const unsigned char* const begin = block.bytes + held.offset;
  return make_line_view(begin, begin + held.text_length, begin + held.length, begin);
}

// What a block holds before its first member: the lead and the extent
// that any member's replace.
constexpr block_store empty_block{};

} // namespace

static_assert(copy_stroke <= readable_past_line);

bool open_block_store(block_store& block) {
  block = {};
  block.bytes = static_cast<unsigned char*>(std::malloc(block_byte_limit + readable_past_line));
  block.lines = static_cast<held_line*>(std::malloc((block_line_limit + 1) * sizeof(held_line)));
  if (block.bytes != nullptr && block.lines != nullptr)
    return true;
  close_block_store(block);
  return false;
}

void close_block_store(block_store& block) {
  std::free(block.bytes);
  std::free(block.lines);
  block.bytes = nullptr;
  block.lines = nullptr;
}

bool fits_in_block(const block_store& block, const line_view& line) {
  return block.count < block_line_limit &&
         static_cast<std::size_t>(line.next - line.begin) <= block_byte_limit - block.used;
}

void hold_line(block_store& block, const line_view& line) {
  const auto length = static_cast<std::size_t>(line.next - line.begin);
  // Most lines take two strokes, which the slack past the held bytes and
  // past the line allows; a longer one is copied as it is long.
  if (length <= 2 * copy_stroke)
    copy_run(block.bytes + block.used, line.begin, length);
  else
    std::memcpy(block.bytes + block.used, line.begin, length);
  held_line& held = block.lines[block.count++];
  held.offset = block.used;
  held.text_length = static_cast<std::size_t>(line.end - line.begin);
  held.length = length;
  block.used += length;
  const line_measure& m = held.measure;
  if (!is_block_member(m))
    return;
  block.lead = std::min(block.lead, m.lead);
  block.extent = std::max(block.extent, m.extent);
  block.has_members = true;
}

void write_block(block_store& block, const placement& at, const text_mode& mode,
                 vector_width vectors, output_stream& out) {
  const std::size_t shift = block.has_members ? shift_of(at, block.lead, block.extent) : 0;
  for (std::size_t i = 0; i < block.count; ++i) {
    const held_line& held = block.lines[i];
    const bool member = is_block_member(held.measure);
    emit_line(view_of(block, held), held.measure, mode, vectors, member ? block.lead : 0,
              member ? shift : 0, out);
  }
  block.used = 0;
  block.count = 0;
  block.lead = empty_block.lead;
  block.extent = empty_block.extent;
  block.has_members = false;
}

void write_block_before_next(block_store& block, const placement& at, const text_mode& mode,
                             vector_width vectors, output_stream& out) {
  const line_measure next = next_measure(block);
  write_block(block, at, mode, vectors, out);
  next_measure(block) = next;
}

} // namespace midline
