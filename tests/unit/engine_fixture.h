// A clean engine for every test: its own input, output and settings, input
// fed through a real file descriptor, output and warnings caught; and a line
// measured and written unmoved, as plain values.
#pragma once

#include "driver/stderr_warnings.h"
#include "engine/io/text_input.h"
#include "engine/io/text_output.h"
#include "engine/measure/line_emit.h"
#include "engine/measure/line_measure.h"
#include "engine/schedule/stream_schedule.h"
#include "engine/settings.h"

#include "support/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace midline::test_support {

inline std::string spaces(std::size_t n) {
  return std::string(n, ' ');
}

// Compares outputs too long for gtest's line diff, which takes quadratic time:
// reports the sizes and the bytes around the first difference.
inline ::testing::AssertionResult same_bytes(const std::string& actual,
                                             const std::string& expected) {
  if (actual == expected)
    return ::testing::AssertionSuccess();
  const auto at = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first -
      actual.begin());
  const std::size_t from = at < 20 ? 0 : at - 20;
  auto near = [from](const std::string& s) { return ::testing::PrintToString(s.substr(from, 40)); };
  return ::testing::AssertionFailure()
         << "written " << actual.size() << " bytes, expected " << expected.size()
         << "; first difference at byte " << at << ", from byte " << from << ": " << near(actual)
         << " instead of " << near(expected);
}

// A line's measures and its text written unmoved: what the measure makes of it.
struct measured_line {
  std::int32_t lead = 0;
  std::int32_t extent = 0;
  std::string stored;
};

// Writes a measured line unmoved and returns the bytes.
inline std::string unmoved(const line_view& line, const line_measure& m, const text_mode& mode,
                           vector_width vectors) {
  const int fd = memory_file({});
  const auto out = std::make_unique<output_stream>();
  attach_output(*out, fd);
  emit_line(line, m, mode, vectors, 0, 0, *out);
  flush_output(*out);
  std::string text = file_contents(fd);
  close(fd);
  return text;
}

// `bytes` followed by what a line's bytes must be followed by: readable_past_line more
// that may be read.
inline std::string padded(const std::string& bytes) {
  return bytes + std::string(readable_past_line, '\0');
}

// A view of the first `size` bytes of `storage`, made by padded(), as one
// line: a LF, CR LF or FF at their end is its line end, and nothing is known
// to be plain.
inline line_view view_of(const std::string& storage, std::size_t size) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(storage.data());
  const unsigned char* const next = begin + size;
  const unsigned char* end = next;
  if (size > 0 && ends_print_line(next[-1])) {
    --end;
    if (next[-1] == '\n' && end > begin && end[-1] == carriage_return)
      --end;
  }
  return make_line_view(begin, end, next, begin);
}

// Measures the one line `bytes` holds, reporting nothing.
inline measured_line measure_bytes(const std::string& bytes, const text_mode& mode = {},
                                   vector_width vectors = vector_width::narrow) {
  const warning_sink quiet{nullptr, [](void*, unsigned char) {}, [](void*) {}, [](void*) {},
                           [](void*) {}};
  const std::string storage = padded(bytes);
  const line_view line = view_of(storage, bytes.size());
  line_measure m;
  measure_line(line, mode, vectors, quiet, m);
  return {m.lead, m.extent, unmoved(line, m, mode, vectors)};
}

class engine_test : public ::testing::Test {
protected:
  void SetUp() override {
    output_fd_ = memory_file({});
    attach_output(output, output_fd_);
    warnings_file_ = open_memstream(&warnings_text_, &warnings_size_);
    ASSERT_NE(warnings_file_, nullptr);
    use_program_name("midline");
  }

  void TearDown() override {
    close(output_fd_);
    for (const int fd : input_fds_)
      close(fd);
    std::fclose(warnings_file_);
    std::free(warnings_text_);
  }

  // The name the warnings begin with.
  void use_program_name(const char* name) {
    warnings_ = std::make_unique<stderr_warnings>(name, output, warnings_file_);
  }

  // Makes `bytes` the input, as a new input would be: the print-line record
  // is left as it is.
  void feed(std::string_view bytes) {
    input_fds_.push_back(memory_file(bytes));
    attach_input(input, input_fds_.back());
  }

  // Finds and measures the next print line as the centring phase does, into
  // `line`. Returns its extent, or -1 when the input holds no further one (a
  // last line with nothing visible is none, and a line too long to hold
  // neither). The line is taken from the input.
  int read_line() {
    line_view view;
    if (find_line(input, view, vector_width::narrow) != line_found::line)
      return -1;
    const text_mode mode = text_mode_of(settings);
    line_measure m;
    measure_line(view, mode, vector_width::narrow, warnings_->sink(), m);
    line = {m.lead, m.extent, unmoved(view, m, mode, vector_width::narrow)};
    take_line(input, view);
    return !has_line_end(view) && !m.visible ? -1 : m.extent;
  }

  // Runs the schedule; a margin taken from the text holds for the inputs after.
  void schedule() {
    const schedule_result result =
        run_schedule(input, output, settings, warnings_->sink(), options);
    if (result.indent_taken) {
      settings.indent = result.indent;
      settings.indent_from_text = false;
    }
  }

  // The text of the line read last, written unmoved.
  std::string stored() const { return line.stored; }

  // Everything written to the output so far.
  std::string written() {
    flush_output(output);
    return file_contents(output_fd_);
  }

  // Every warning written so far.
  std::string errors() {
    std::fflush(warnings_file_);
    return {warnings_text_, warnings_size_};
  }

  option_settings settings;
  engine_options options;
  measured_line line;
  std::unique_ptr<input_stream> input_owner = std::make_unique<input_stream>();
  input_stream& input = *input_owner;
  output_stream output;

private:
  int output_fd_ = -1;
  std::vector<int> input_fds_;
  std::FILE* warnings_file_ = nullptr;
  char* warnings_text_ = nullptr;
  std::size_t warnings_size_ = 0;
  std::unique_ptr<stderr_warnings> warnings_;
};

} // namespace midline::test_support
