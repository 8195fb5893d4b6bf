#include "driver/shown_text.h"

#include "engine/columns/text_units.h"

#include <cstring>

namespace midline {

namespace {

// Bytes a shown byte takes: a backslash and three octal digits.
constexpr std::size_t escaped_size = 4;

// How many bytes at `p` are written as they are: a printable ASCII byte, or
// a whole well-formed UTF-8 character that is no control. 0 when the byte at
// `p` is written escaped.
std::size_t passing_length(const unsigned char* p) {
  if (*p >= 0x20 && *p < 0x7F)
    return 1;
  // The text ends in a NUL, which is no continuation byte: decoding stops
  // there, so three bytes may be offered whatever follows.
  char32_t code = 0;
  const int length = decode_utf8(*p, p + 1, 3, code);
  return length > 0 && !is_control_code(code) ? static_cast<std::size_t>(length) : 0;
}

void escape_into(unsigned char c, char* into) {
  into[0] = '\\';
  into[1] = static_cast<char>('0' + (c >> 6));
  into[2] = static_cast<char>('0' + (c >> 3 & 7));
  into[3] = static_cast<char>('0' + (c & 7));
}

} // namespace

void put_shown(std::FILE* to, const char* text) {
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
    if (const std::size_t n = passing_length(p); n > 0) {
      std::fwrite(p, 1, n, to);
      p += n;
    } else {
      char escaped[escaped_size];
      escape_into(*p++, escaped);
      std::fwrite(escaped, 1, escaped_size, to);
    }
  }
}

std::size_t shown_room(const char* text) {
  return std::strlen(text) * escaped_size + 1;
}

char* show_into(const char* text, char* into) {
  char* out = into;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
    if (const std::size_t n = passing_length(p); n > 0) {
      std::memcpy(out, p, n);
      out += n;
      p += n;
    } else {
      escape_into(*p++, out);
      out += escaped_size;
    }
  }
  *out = '\0';
  return into;
}

} // namespace midline
