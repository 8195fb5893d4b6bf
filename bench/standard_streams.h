// What the floor programs of run.sh share: their input is standard input, a
// regular file, and their output is written whole to standard output. Not
// part of midline.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace floor_program {

inline constexpr std::size_t write_size = 1 << 20; // written at a time, at most

// Writes [p, p + n) to standard output; false on an error, left in errno.
inline bool write_all(const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t done = write(STDOUT_FILENO, p, n < write_size ? n : write_size);
    if (done < 0 && errno == EINTR)
      continue;
    if (done <= 0)
      return false;
    p += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

// The size of standard input into `size`; false, having said so as
// `program`, when it is no regular file.
inline bool input_file_size(const char* program, std::size_t& size) {
  struct stat st {};
  if (fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "%s: standard input must be a regular file\n", program);
    return false;
  }
  size = static_cast<std::size_t>(st.st_size);
  return true;
}

} // namespace floor_program
