// Blocks of print lines centred together: every line of a block moves right
// by the same amount, so that a drawing, a table or a calendar keeps its
// shape. A block is held until it ends, within fixed limits.
#pragma once

#include "engine/centred_writer.h"
#include "engine/print_line.h"
#include "engine/settings.h"
#include "engine/text_input.h"
#include "engine/text_output.h"

#include <cstddef>
#include <cstdint>

namespace midline {

// Print lines, and bytes of their stored text, that one block may hold.
inline constexpr std::size_t block_line_limit = 8192;
inline constexpr std::size_t block_byte_limit = 1024 * 1024;

// One print line held in a block: where its stored text lies and its measures.
struct held_line {
  std::uint32_t offset = 0;
  std::uint16_t length = 0;
  std::int16_t lead = 0;
  std::int16_t extent = 0;
  bool overprinted = false;
  bool crlf_end = false;
  bool has_escapes = false;
};

// The block being gathered, in storage of fixed size.
struct block_store {
  char* text = nullptr;       // block_byte_limit bytes
  held_line* lines = nullptr; // block_line_limit records
  std::size_t used = 0;       // bytes of text held
  std::size_t count = 0;      // lines held
  std::int16_t lead = 0;      // smallest lead of the members held
  std::int16_t extent = 0;    // largest extent of the members held
  bool has_members = false;   // a line with text to centre is held
  bool warned = false;        // the block grew too long once in this input
};

// Whether a print line has text to centre: a positive text width.
bool is_block_member(const print_line& line);
bool is_block_member(const held_line& line);

// Whether the held line ends a page: its line end is a form feed.
bool ends_page(const block_store& block, const held_line& line);

// The line held last; at least one is held.
inline const held_line& last_held(const block_store& block) {
  return block.lines[block.count - 1];
}

// Takes the storage; false when there is no memory for it.
bool open_block_store(block_store& block);

// Gives the storage back.
void close_block_store(block_store& block);

// Whether `line` may join the held lines within the limits.
bool fits_in_block(const block_store& block, const print_line& line);

// Holds a copy of `line`, which fits, after the lines held.
void hold_line(block_store& block, const print_line& line);

// Holds the next print line of `in` when it is plain (see store_plain_line)
// and the block has room for any print line. False, taking nothing, else.
// With `wide_vectors` it sorts bytes with AVX2 (see store_plain_line).
bool hold_plain_line(block_store& block, input_stream& in, const option_settings& settings,
                     bool wide_vectors);

// Writes the held lines and empties the block: members behind the shift that
// centres the block's text (from the smallest lead to the largest extent)
// with the block's lead passed over, the other lines unchanged.
void write_block(block_store& block, const option_settings& settings, output_stream& out);

} // namespace midline
