#include "engine/measure/line_measure.h"

#include "engine/measure/segment_walk.h"

#include <algorithm>
#include <climits>

namespace midline {

line_measure measure_line(const line_view& line, const text_mode& mode, vector_width vectors,
                          const warning_sink& warnings) {
  line_measure m;
  m.lead = INT32_MAX;
  const auto report = [&](unit_kind kind, const unsigned char* at, std::size_t, std::int32_t) {
    if (kind == unit_kind::rejected)
      report_char_ignored(warnings, *at);
  };
  for (const unsigned char* p = line.begin;;) {
    segment_walk w;
    const unsigned char* const stop =
        walk_segment(p, line.end, line.plain_end, mode, vectors, w, report);
    m.lead = std::min(m.lead, w.leading_count);
    m.extent = std::max(m.extent, trimmed_column(w.columns, w.trailing_blanks));
    m.visible = m.visible || w.visible;
    if (stop == line.end) {
      m.one_copy = p == line.begin && w.as_it_stands;
      m.kept = static_cast<std::size_t>(w.kept_end - line.begin);
      return m;
    }
    p = stop + 1; // past the CR: the next segment overprints this one
  }
}

} // namespace midline
