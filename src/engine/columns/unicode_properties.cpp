#include "engine/columns/unicode_properties.h"

#include "engine/columns/unicode_tables.h"

namespace midline {

namespace tables = unicode_tables;

// The generator packs values in the order of these enumerations.
static_assert(static_cast<unsigned>(width_class::ambiguous) == 3);
static_assert(static_cast<unsigned>(cluster_break::lvt) == 13);
static_assert(static_cast<unsigned>(conjunct_break::extend) == 3);
static_assert(sizeof(tables::width_stage1) << tables::block_shift == 0x110000);
static_assert(sizeof(tables::cluster_stage1) << tables::block_shift == 0x110000);

namespace {
constexpr bool same_text(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}
} // namespace

static_assert(same_text(unicode_version, tables::version));

cluster_properties cluster_properties_of(char32_t c) {
  const unsigned packed = tables::cluster_stage2[tables::cluster_stage1[c >> tables::block_shift]]
                                                [c & (tables::block_size - 1)];
  return {static_cast<cluster_break>(packed & ((1u << tables::conjunct_shift) - 1)),
          static_cast<conjunct_break>((packed >> tables::conjunct_shift) & 0x03),
          (packed & tables::pictographic_bit) != 0, (packed & tables::emoji_bit) != 0};
}

namespace {

// Controls, CR and LF: a boundary on either side (GB4, GB5).
bool stands_alone(cluster_break k) {
  return k == cluster_break::control || k == cluster_break::cr || k == cluster_break::lf;
}

// The pair rules of the extended grapheme cluster boundaries, GB3 to GB999,
// with what came before the pair summed up in `s`.
bool boundary(const cluster_state& s, const cluster_properties& next) {
  using enum cluster_break;
  const cluster_break a = s.previous.kind;
  const cluster_break b = next.kind;
  if (a == cr && b == lf) // GB3
    return false;
  if (stands_alone(a) || stands_alone(b)) // GB4, GB5
    return true;
  if (a == l && (b == l || b == v || b == lv || b == lvt)) // GB6
    return false;
  if ((a == lv || a == v) && (b == v || b == t)) // GB7
    return false;
  if ((a == lvt || a == t) && b == t) // GB8
    return false;
  if (b == extend || b == zwj || b == spacing_mark || a == prepend) // GB9, GB9a, GB9b
    return false;
  if (next.conjunct == conjunct_break::consonant && s.conjunct_run && s.conjunct_linked) // GB9c
    return false;
  if (a == zwj && s.pictographic_run && next.pictographic) // GB11
    return false;
  if (a == regional_indicator && b == regional_indicator) // GB12, GB13
    return s.regional_run % 2 == 0;
  return true; // GB999
}

} // namespace

bool cluster_break_before(cluster_state& state, char32_t c) {
  const cluster_properties p = cluster_properties_of(c);
  const bool brk = !state.started || boundary(state, p); // GB1

  if (p.pictographic)
    state.pictographic_run = true;
  else if (!(state.pictographic_run && state.previous.kind != cluster_break::zwj &&
             (p.kind == cluster_break::extend || p.kind == cluster_break::zwj)))
    state.pictographic_run = false;

  // Only the parity matters, and wrapping keeps it.
  state.regional_run = p.kind == cluster_break::regional_indicator ? state.regional_run + 1 : 0;

  if (p.conjunct == conjunct_break::consonant) {
    state.conjunct_run = true;
    state.conjunct_linked = false;
  } else if (state.conjunct_run &&
             (p.conjunct == conjunct_break::extend || p.conjunct == conjunct_break::linker)) {
    state.conjunct_linked = state.conjunct_linked || p.conjunct == conjunct_break::linker;
  } else {
    state.conjunct_run = false;
    state.conjunct_linked = false;
  }

  state.started = true;
  state.previous = p;
  return brk;
}

} // namespace midline
