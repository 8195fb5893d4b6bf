// A clean engine for every test: its own input, output, settings and
// print-line record, input fed through a real file descriptor, output and
// warnings caught.
#pragma once

#include "driver/stderr_warnings.h"
#include "engine/print_line.h"
#include "engine/print_line_reader.h"
#include "engine/raw_line_reader.h"
#include "engine/settings.h"
#include "engine/stream_schedule.h"
#include "engine/text_input.h"
#include "engine/text_output.h"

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

  int read_line() { return read_print_line(input, line, settings, warnings_->sink()); }

  int read_raw() { return read_raw_line(input, line); }

  // Runs the schedule; a margin taken from the text holds for the inputs after.
  void schedule() {
    const schedule_result result = run_schedule(input, output, settings, warnings_->sink(), options);
    if (result.indent_taken) {
      settings.indent = result.indent;
      settings.indent_from_text = false;
    }
  }

  // The text the last read left in the print-line record.
  std::string stored() const { return {line.line_buffer, line.line_length}; }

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
  print_line line;
  input_stream input;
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
