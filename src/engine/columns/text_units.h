// The units of text longer than one byte that a print line may hold: a
// well-formed UTF-8 character, and a colour escape or hyperlink that is kept.
// Pure functions over bytes already at hand; the reader supplies them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace midline {

inline constexpr unsigned char escape = 0x1B;
inline constexpr unsigned char bell = 0x07;

// Whether `c` may follow the first byte of a UTF-8 sequence.
constexpr bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Bytes of the UTF-8 sequence that `lead` begins, by its value alone: 0 for a
// byte that begins none (ASCII, a continuation byte, C0, C1, F5 to FF).
constexpr std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 0;
}

// Decodes the sequence that `lead` begins from the `n` bytes at `rest` that
// follow it. Returns its length in bytes with its code point in `code`; 0 when
// it is ill-formed (overlong, a surrogate, past U+10FFFF, a bad or missing
// continuation byte), and -1 when the bytes at hand are well-formed so far but
// too few to tell.
constexpr int decode_utf8(unsigned char lead, const unsigned char* rest, std::size_t n,
                          char32_t& code) {
  const std::size_t length = sequence_length(lead);
  if (length == 0)
    return 0;
  // The second byte's range rules out overlong forms, surrogates and code
  // points past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead == 0xE0)
    low = 0xA0;
  else if (lead == 0xED)
    high = 0x9F;
  else if (lead == 0xF0)
    low = 0x90;
  else if (lead == 0xF4)
    high = 0x8F;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 0; i + 1 < length; ++i) {
    if (i == n)
      return -1;
    const unsigned char c = rest[i];
    if (i == 0 ? (c < low || c > high) : !is_continuation(c))
      return 0;
    value = value << 6 | (c & 0x3F);
  }
  code = value;
  return static_cast<int>(length);
}

// C0 and C1 controls and DEL.
constexpr bool is_control_code(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Bytes a kept escape may take, its ESC included: a bound, so that a stray
// ESC cannot make the rest of a long line one escape.
inline constexpr std::size_t escape_limit = 1023;

// Scans the bytes after an ESC for a colour escape (SGR: '[', then digits,
// ';' and ':', then 'm') or a hyperlink (OSC 8: "]8;", then text, then BEL or
// ESC '\'), whose text holds printable ASCII and, when `utf8`, well-formed
// characters that are not controls. Returns the escape's length with its ESC;
// 0 when the bytes begin no such escape or it would exceed `escape_limit`;
// -1 when the `n` bytes at `rest` are too few to tell.
constexpr int kept_escape_length(const unsigned char* rest, std::size_t n, bool utf8) {
  const auto done = [](std::size_t after_escape) {
    return after_escape + 1 <= escape_limit ? static_cast<int>(after_escape + 1) : 0;
  };
  const auto more = [](std::size_t at) { return at + 1 < escape_limit ? -1 : 0; };
  if (n == 0)
    return -1;
  if (rest[0] == '[') {
    for (std::size_t i = 1;; ++i) {
      if (i == n)
        return more(i);
      const unsigned char c = rest[i];
      if (c == 'm')
        return done(i + 1);
      if (!((c >= '0' && c <= '9') || c == ';' || c == ':'))
        return 0;
    }
  }
  if (rest[0] != ']')
    return 0;
  constexpr unsigned char opening[] = {']', '8', ';'};
  for (std::size_t i = 1; i < sizeof opening; ++i) {
    if (i == n)
      return -1;
    if (rest[i] != opening[i])
      return 0;
  }
  for (std::size_t i = sizeof opening;;) {
    if (i == n)
      return more(i);
    const unsigned char c = rest[i];
    if (c == bell)
      return done(i + 1);
    if (c == escape) {
      if (i + 1 == n)
        return more(i + 1);
      return rest[i + 1] == '\\' ? done(i + 2) : 0;
    }
    if (c >= 0x20 && c <= 0x7E) {
      ++i;
      continue;
    }
    if (!utf8)
      return 0;
    char32_t code = 0;
    const int length = decode_utf8(c, rest + i + 1, n - i - 1, code);
    if (length < 0)
      return more(n);
    if (length == 0 || is_control_code(code))
      return 0;
    i += static_cast<std::size_t>(length);
  }
}

} // namespace midline
