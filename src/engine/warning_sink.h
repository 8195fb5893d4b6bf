// Where the engine reports what it drops from a print line. The engine says
// what happened; whoever hands it the sink words the report.
#pragma once

namespace midline {

class warning_sink {
public:
  // A byte outside the accepted set was dropped.
  virtual void char_ignored(unsigned char c) = 0;
  // A character did not fit in the line buffer: the print line ends before it.
  virtual void line_overflow() = 0;

protected:
  ~warning_sink() = default;
};

} // namespace midline
