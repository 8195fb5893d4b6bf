// The floor of a filter that maps its input: copies standard input, a regular
// file, to standard output unchanged, writing straight from the mapped pages.
// Built and timed by run.sh; not part of midline.
#include "standard_streams.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>

namespace {

constexpr std::size_t window_size = 16 << 20; // mapped at a time

} // namespace

int main() {
  std::size_t size = 0;
  if (!floor_program::input_file_size("map_copy", size))
    return 2;
  for (std::size_t offset = 0; offset < size; offset += window_size) {
    const std::size_t n = size - offset < window_size ? size - offset : window_size;
    void* const map =
        mmap(nullptr, n, PROT_READ, MAP_PRIVATE, STDIN_FILENO, static_cast<off_t>(offset));
    if (map == MAP_FAILED) {
      std::fprintf(stderr, "map_copy: %s\n", std::strerror(errno));
      return 1;
    }
    madvise(map, n, MADV_SEQUENTIAL);
    const bool written = floor_program::write_all(static_cast<const char*>(map), n);
    munmap(map, n);
    if (!written) {
      std::fprintf(stderr, "map_copy: %s\n", std::strerror(errno));
      return 1;
    }
  }
  return 0;
}
