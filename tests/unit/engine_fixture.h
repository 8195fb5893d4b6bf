// A clean engine for every test: all process-wide records reset, input fed
// through a real file descriptor, standard output and standard error caught.
#pragma once

#include "driver/run_state.h"
#include "driver/settings.h"
#include "engine/engine_state.h"
#include "engine/print_line_reader.h"
#include "engine/stream_schedule.h"
#include "engine/text_input.h"
#include "engine/text_output.h"

#include "support/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

class engine_test : public ::testing::Test {
protected:
  void SetUp() override {
    settings = {};
    engine = {};
    run = {};
    run.program_name = "midline";
    attach_input(-1);
    output_fd_ = memory_file({});
    attach_output(output_fd_);
    output.unbuffered = false;
  }

  void TearDown() override {
    attach_output(STDOUT_FILENO);
    attach_input(-1);
    close(output_fd_);
    for (const int fd : input_fds_)
      close(fd);
  }

  // Makes `bytes` the current input, as a new input would be: the engine's own
  // state is left as it is.
  void feed(std::string_view bytes) {
    input_fds_.push_back(memory_file(bytes));
    attach_input(input_fds_.back());
  }

  int read_line() {
    stderr_capture capture;
    const int result = read_print_line();
    errors_ += capture.text();
    return result;
  }

  void schedule() {
    stderr_capture capture;
    run_schedule();
    errors_ += capture.text();
  }

  // The text the last read left in the line buffer.
  static std::string stored() { return {engine.line_buffer, engine.line_length}; }

  // Everything written to standard output so far.
  std::string written() {
    flush_output();
    return file_contents(output_fd_);
  }

  // Every diagnostic written by the reads and schedules so far.
  const std::string& errors() const { return errors_; }

private:
  int output_fd_ = -1;
  std::vector<int> input_fds_;
  std::string errors_;
};

} // namespace midline::test_support
