// Where the engine reports what it drops from a print line. The engine says
// what happened; whoever hands it the sink words the report. Plain function
// pointers, so that the program needs no C++ runtime for them.
#pragma once

namespace midline {

struct warning_sink {
  void* context = nullptr;
  // A byte outside the accepted set was dropped.
  void (*char_ignored)(void* context, unsigned char c) = nullptr;
  // A complete escape sequence that is not kept was dropped whole.
  void (*escape_ignored)(void* context) = nullptr;
  // A line is too long to hold: it is written as it came, not centred.
  void (*line_overflow)(void* context) = nullptr;
  // A block grew past what may be held: it is centred in parts. Once an input.
  void (*block_too_long)(void* context) = nullptr;
};

inline void report_char_ignored(const warning_sink& sink, unsigned char c) {
  sink.char_ignored(sink.context, c);
}

inline void report_escape_ignored(const warning_sink& sink) {
  sink.escape_ignored(sink.context);
}

inline void report_line_overflow(const warning_sink& sink) {
  sink.line_overflow(sink.context);
}

inline void report_block_too_long(const warning_sink& sink) {
  sink.block_too_long(sink.context);
}

} // namespace midline
