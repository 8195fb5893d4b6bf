// Test support shared by the unit tests: files in memory, and the capture of
// what is written to standard error.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace midline::test_support {

inline void write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = write(fd, bytes.data(), bytes.size());
    if (done <= 0) {
      ADD_FAILURE() << "write to a test file failed";
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
}

// A file in memory holding `bytes`, positioned at its start.
inline int memory_file(std::string_view bytes) {
  const int fd = memfd_create("midline-test", 0);
  EXPECT_GE(fd, 0) << "memfd_create failed";
  write_fully(fd, bytes);
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Everything in the file, whatever its current offset.
inline std::string file_contents(int fd) {
  std::string text;
  char block[65536];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, block, sizeof block, at);
    if (n <= 0)
      return text;
    text.append(block, static_cast<std::size_t>(n));
    at += n;
  }
}

// Sends standard error (fd 2) to a memory file for as long as it lives.
class stderr_capture {
public:
  stderr_capture() : file_(memory_file({})), saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    dup2(file_, STDERR_FILENO);
  }
  stderr_capture(const stderr_capture&) = delete;
  stderr_capture& operator=(const stderr_capture&) = delete;
  ~stderr_capture() {
    restore();
    close(file_);
  }

  // Ends the capture and returns what was written to standard error.
  std::string text() {
    restore();
    return file_contents(file_);
  }

private:
  void restore() {
    if (saved_ < 0)
      return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }

  int file_;
  int saved_;
};

} // namespace midline::test_support
