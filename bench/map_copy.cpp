// The floor of a filter that maps its input: copies standard input, a regular
// file, to standard output unchanged, writing straight from the mapped pages.
// Built and timed by run.sh; not part of midline.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t window_size = 16 << 20; // mapped at a time
constexpr std::size_t write_size = 1 << 20;   // written at a time

bool write_all(const char* p, std::size_t n) {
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

} // namespace

int main() {
  struct stat st {};
  if (fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fputs("map_copy: standard input must be a regular file\n", stderr);
    return 2;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  for (std::size_t offset = 0; offset < size; offset += window_size) {
    const std::size_t n = size - offset < window_size ? size - offset : window_size;
    void* const map =
        mmap(nullptr, n, PROT_READ, MAP_PRIVATE, STDIN_FILENO, static_cast<off_t>(offset));
    if (map == MAP_FAILED) {
      std::fprintf(stderr, "map_copy: %s\n", std::strerror(errno));
      return 1;
    }
    madvise(map, n, MADV_SEQUENTIAL);
    const bool written = write_all(static_cast<const char*>(map), n);
    munmap(map, n);
    if (!written) {
      std::fprintf(stderr, "map_copy: %s\n", std::strerror(errno));
      return 1;
    }
  }
  return 0;
}
