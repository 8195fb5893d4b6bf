// Blocks of lines centred together: every line of a block moves right by the
// same amount, so that a drawing, a table or a calendar keeps its shape. A
// block holds its lines as they came, with their measures, until it ends,
// within fixed limits.
#pragma once

#include "engine/columns/byte_classify.h"
#include "engine/io/text_input.h"
#include "engine/io/text_output.h"
#include "engine/measure/line_measure.h"
#include "engine/measure/placement.h"
#include "engine/settings.h"

#include <cstddef>
#include <cstdint>

namespace midline {

// Lines, and bytes of input, that one block may hold: any one line fits.
inline constexpr std::size_t block_line_limit = 8192;
inline constexpr std::size_t block_byte_limit = line_byte_limit + 2;

// One line held in a block: where its bytes lie, and its measure.
struct held_line {
  std::size_t offset = 0;
  std::size_t text_length = 0; // up to its line end
  std::size_t length = 0;      // with its line end
  line_measure measure;
};

// The block being gathered, in storage of fixed size.
struct block_store {
  unsigned char* bytes =
      nullptr;                   // block_byte_limit bytes, and readable_past_line to read past them
  held_line* lines = nullptr;    // block_line_limit records, and one for the line to come
  std::size_t used = 0;          // bytes held
  std::size_t count = 0;         // lines held
  std::int32_t lead = INT32_MAX; // smallest lead of the members held
  std::int32_t extent = 0;       // largest extent of the members held, 0 or more
  bool has_members = false;      // a line with text to place is held
  bool warned = false;           // the block grew too long once in this input
};

// Whether a measured line has text to place, which makes it a member of its block.
constexpr bool is_block_member(const line_measure& m) {
  return has_text_to_place(m.lead, m.extent);
}

// Takes the storage; false when there is no memory for it.
bool open_block_store(block_store& block);

// Gives the storage back.
void close_block_store(block_store& block);

// Whether `line` may join the held lines within the limits.
bool fits_in_block(const block_store& block, const line_view& line);

// Where the next line's measure is to be made, so that holding the line
// does not copy it.
inline line_measure& next_measure(block_store& block) {
  return block.lines[block.count].measure;
}

// Holds a copy of `line`, which fits, after the lines held, with the
// measure made in next_measure.
void hold_line(block_store& block, const line_view& line);

// Writes the held lines, read in `mode`, and empties the block: members behind the
// shift that places the block's text (from the smallest lead to the largest
// extent) with the block's lead passed over, the other lines as they stand.
void write_block(block_store& block, const placement& at, const text_mode& mode,
                 vector_width vectors, output_stream& out);

// Writes the held lines as write_block does, and keeps the measure made in
// next_measure for the next line.
void write_block_before_next(block_store& block, const placement& at, const text_mode& mode,
                             vector_width vectors, output_stream& out);

} // namespace midline
