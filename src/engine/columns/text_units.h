// The units of text longer than one byte that a print line may hold: a
// well-formed UTF-8 character, and an escape sequence, kept or dropped whole.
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

// Bytes an escape sequence may take, its ESC included: a bound, so that a
// stray ESC cannot make the rest of a long line one sequence.
inline constexpr std::size_t escape_limit = 1023;

// What an ESC begins where escapes are kept.
enum class escape_kind : std::uint8_t {
  // No complete sequence: the ESC alone is dropped and what follows is text.
  incomplete,
  // SGR, erase to the end of the line, or a hyperlink whose text is safe:
  // kept in place at no width.
  kept,
  // Any other complete sequence: dropped whole, lest it move the cursor or
  // command the terminal, and its bytes never read as text.
  dropped,
};

struct escape_sequence {
  escape_kind kind = escape_kind::incomplete;
  std::size_t length = 0; // bytes with the ESC; 0 when incomplete
};

namespace escape_detail {

inline constexpr unsigned char string_terminator = '\\'; // after an ESC

constexpr bool in_range(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

// Where the run of bytes in [low, high] that starts at `from` ends, before `n`.
constexpr std::size_t run_end(const unsigned char* rest, std::size_t from, std::size_t n,
                              unsigned char low, unsigned char high) {
  while (from < n && in_range(rest[from], low, high))
    ++from;
  return from;
}

constexpr escape_sequence ended(std::size_t after_escape, bool kept) {
  return {kept ? escape_kind::kept : escape_kind::dropped, after_escape + 1};
}

// Whether a CSI with these parameters and no intermediate byte, ending in
// `final_byte`, is kept: SGR (digits, ';' and ':', then 'm'), or erase to
// the end of the line (no parameter or "0", then 'K').
constexpr bool kept_control(const unsigned char* parameters, std::size_t n,
                            unsigned char final_byte) {
  if (final_byte == 'K')
    return n == 0 || (n == 1 && parameters[0] == '0');
  if (final_byte != 'm')
    return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!(in_range(parameters[i], '0', '9') || parameters[i] == ';' || parameters[i] == ':'))
      return false;
  return true;
}

// CSI, `rest` holding '[' first: parameter bytes, intermediate bytes, a final byte.
constexpr escape_sequence control_sequence(const unsigned char* rest, std::size_t n) {
  const std::size_t parameters_end = run_end(rest, 1, n, 0x30, 0x3F);
  const std::size_t final_at = run_end(rest, parameters_end, n, 0x20, 0x2F);
  if (final_at == n || !in_range(rest[final_at], 0x40, 0x7E))
    return {};
  const bool kept =
      final_at == parameters_end && kept_control(rest + 1, parameters_end - 1, rest[final_at]);
  return ended(final_at + 1, kept);
}

// Whether the text of a hyperlink is safe to keep: printable ASCII and,
// when `utf8`, well-formed characters that are no controls.
constexpr bool safe_text(const unsigned char* text, std::size_t n, bool utf8) {
  for (std::size_t i = 0; i < n;) {
    if (in_range(text[i], 0x20, 0x7E)) {
      ++i;
      continue;
    }
    char32_t code = 0;
    const int length = utf8 ? decode_utf8(text[i], text + i + 1, n - i - 1, code) : 0;
    if (length <= 0 || is_control_code(code))
      return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// OSC, DCS, SOS, PM or APC, `rest` holding its opening byte first: a string
// of any bytes but C0 controls and DEL, ended by ESC '\', or for OSC by BEL
// too. A hyperlink (OSC "8;") whose text is safe is kept.
constexpr escape_sequence string_sequence(const unsigned char* rest, std::size_t n, bool utf8) {
  const bool osc = rest[0] == ']';
  for (std::size_t i = 1; i < n; ++i) {
    const unsigned char c = rest[i];
    if (!(c < 0x20 || c == 0x7F))
      continue;
    std::size_t after = 0;
    if (c == bell && osc)
      after = i + 1;
    else if (c == escape && i + 1 < n && rest[i + 1] == string_terminator)
      after = i + 2;
    else
      return {};
    const bool kept =
        osc && i >= 3 && rest[1] == '8' && rest[2] == ';' && safe_text(rest + 3, i - 3, utf8);
    return ended(after, kept);
  }
  return {};
}

// nF: intermediate bytes, then one byte 0x30 to 0x7E.
constexpr escape_sequence intermediate_sequence(const unsigned char* rest, std::size_t n) {
  const std::size_t final_at = run_end(rest, 0, n, 0x20, 0x2F);
  if (final_at == n || !in_range(rest[final_at], 0x30, 0x7E))
    return {};
  return ended(final_at + 1, false);
}

} // namespace escape_detail

// What the ESC before the `n` bytes at `rest` begins, those bytes being the
// rest of its line's text: a sequence is complete only when it ends within
// them and within `escape_limit` bytes. A hyperlink's text is read as UTF-8
// when `utf8`. The one rule for escapes: the measure and the emit both
// follow it.
constexpr escape_sequence scan_escape(const unsigned char* rest, std::size_t n, bool utf8) {
  using namespace escape_detail;
  n = n < escape_limit - 1 ? n : escape_limit - 1; // bytes past the limit end no sequence
  if (n == 0)
    return {};
  const unsigned char c = rest[0];
  switch (c) {
  case '[':
    return control_sequence(rest, n);
  case ']':
  case 'P':
  case 'X':
  case '^':
  case '_':
    return string_sequence(rest, n, utf8);
  default:
    if (in_range(c, 0x20, 0x2F))
      return intermediate_sequence(rest, n);
    if (in_range(c, 0x30, 0x7E))
      return ended(1, false);
    return {};
  }
}

} // namespace midline
