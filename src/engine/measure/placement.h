// Where a measured line, or a block of lines, goes: the one place that says
// how far text moves right.
#pragma once

#include "engine/settings.h"

#include <cstddef>
#include <cstdint>

namespace midline {

// What places text on the page for one input: the options, with a margin
// taken from the text in place of theirs once it was taken.
struct placement {
  std::int16_t indent = 0;
  std::int16_t width = 65;
  option_settings::alignment align = option_settings::alignment::centre;
};

// Whether text from column `lead` to `extent` has anything to place: a
// positive text width. Text without is written as it stands, unmoved.
constexpr bool has_text_to_place(std::int32_t lead, std::int32_t extent) {
  return extent > lead;
}

// The spaces written before every segment of text from `lead` to `extent`,
// which has text to place: the margin, and the pad that centres the text
// within `width` or, aligned right, ends it at `width`. The room (width less
// margin) and the pad are worked out in signed 16-bit arithmetic, like the
// options they come from, so that a room that wraps negative leaves the text
// where it is; text wider than the room gets no pad. Out of line: a table
// serves most lines (below), and the loops that place them keep their
// registers.
[[gnu::noinline]] constexpr std::size_t shift_of(const placement& at, std::int32_t lead,
                                                 std::int32_t extent) {
  const auto wrap16 = [](std::int32_t v) { return static_cast<std::int16_t>(v); };
  const std::int32_t text_width = extent - lead;
  const std::int16_t room = wrap16(at.width - at.indent);
  const std::int16_t spare = wrap16(at.width - text_width);
  const std::int16_t pad = room < text_width                               ? std::int16_t{0}
                           : at.align == option_settings::alignment::right ? spare
                                                                           : wrap16(spare / 2);
  return static_cast<std::size_t>(at.indent > 0 ? at.indent : 0) +
         static_cast<std::size_t>(pad > 0 ? pad : 0);
}

// The shifts of text narrower than shift_table_size columns under one
// placement, worked out by shift_of once, so that most lines look theirs up.
inline constexpr std::int32_t shift_table_size = 128;

struct shift_table {
  std::uint32_t of_width[shift_table_size];
};

constexpr void fill_shift_table(const placement& at, shift_table& table) {
  for (std::int32_t width = 0; width < shift_table_size; ++width)
    table.of_width[width] = static_cast<std::uint32_t>(shift_of(at, 0, width));
}

// shift_of(at, lead, extent), from `table`, filled for `at`, where it holds it.
constexpr std::size_t shift_from(const placement& at, const shift_table& table, std::int32_t lead,
                                 std::int32_t extent) {
  const std::int32_t width = extent - lead;
  return width < shift_table_size ? table.of_width[width] : shift_of(at, lead, extent);
}

} // namespace midline
