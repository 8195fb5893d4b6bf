// The floor of a filter that moves every line: maps standard input, a regular
// file, finds each LF by vectors and writes each line after as many blanks as
// centre its bytes in 65 columns (none before an empty line or one of more
// than 64 bytes). It measures nothing else: no columns, tabs, controls or
// trailing blanks. Built and timed by run.sh; not part of midline.
#include "standard_streams.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace {

constexpr std::size_t width = 65;
constexpr std::size_t buffer_size = 128 * 1024;
constexpr std::size_t stroke = 64; // a short line's copy, and its blanks, at once

struct output {
  char bytes[buffer_size + 2 * stroke];
  std::size_t used = 0;
  bool failed = false;
};

void flush(output& out) {
  out.failed = out.failed || !floor_program::write_all(out.bytes, out.used);
  out.used = 0;
}

std::size_t lead_of(std::size_t text) {
  return text > 0 && text < width ? (width - text) / 2 : 0;
}

// Writes the line [p, p + length), whose last byte may be its LF; `readable`
// says whether a whole stroke may be read at p.
void put_line(output& out, const char* p, std::size_t length, std::size_t text, bool readable) {
  const std::size_t lead = lead_of(text);
  if (out.used + stroke + length > buffer_size)
    flush(out);
  char* at = out.bytes + out.used;
  std::memset(at, ' ', stroke);
  at += lead;
  if (length <= stroke && readable) {
    std::memcpy(at, p, stroke);
  } else if (length <= buffer_size) {
    std::memcpy(at, p, length);
  } else {
    out.used += lead;
    flush(out);
    out.failed = out.failed || !floor_program::write_all(p, length);
    return;
  }
  out.used += lead + length;
}

// The LFs among the 64 bytes at p, bit i for byte i.
std::uint64_t line_feeds(const char* p) {
#if defined(__AVX2__)
  const __m256i lf = _mm256_set1_epi8('\n');
  const auto bits = [&](const char* q) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    return static_cast<std::uint64_t>(
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lf))));
  };
  return bits(p) | bits(p + 32) << 32;
#else
  std::uint64_t m = 0;
  for (std::size_t i = 0; i < 64; ++i)
    m |= static_cast<std::uint64_t>(p[i] == '\n') << i;
  return m;
#endif
}

} // namespace

int main() {
  std::size_t size = 0;
  if (!floor_program::input_file_size("shift_copy", size))
    return 2;
  if (size == 0)
    return 0;
  void* const map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, STDIN_FILENO, 0);
  if (map == MAP_FAILED) {
    std::fprintf(stderr, "shift_copy: %s\n", std::strerror(errno));
    return 1;
  }
  madvise(map, size, MADV_SEQUENTIAL);
  const char* const begin = static_cast<const char*>(map);
  const char* const end = begin + size;
  static output out;
  const char* line = begin;
  const char* block = begin;
  for (; block + stroke <= end; block += stroke) {
    for (std::uint64_t m = line_feeds(block); m != 0; m &= m - 1) {
      const char* const stop = block + __builtin_ctzll(m) + 1;
      const auto length = static_cast<std::size_t>(stop - line);
      put_line(out, line, length, length - 1, line + stroke <= end);
      line = stop;
    }
  }
  for (; block < end; ++block) {
    if (*block == '\n') {
      const auto length = static_cast<std::size_t>(block + 1 - line);
      put_line(out, line, length, length - 1, false);
      line = block + 1;
    }
  }
  if (line < end)
    put_line(out, line, static_cast<std::size_t>(end - line), static_cast<std::size_t>(end - line),
             false);
  flush(out);
  munmap(map, size);
  if (out.failed) {
    std::fprintf(stderr, "shift_copy: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
