// Text from outside the program (file names, option text, the name it was
// called by) as a diagnostic shows it: such text must not be able to command
// the terminal that shows the message.
#pragma once

#include <cstddef>
#include <cstdio>

namespace midline {

// Writes `text` to `to` byte for byte, except each byte that is a C0
// control, DEL, not part of well-formed UTF-8, or part of an encoded C1
// control (U+0080 to U+009F): that is written as a backslash and always three
// octal digits, "\033" for ESC, so that a digit after it cannot be misread.
void put_shown(std::FILE* to, const char* text);

// The room that show_into needs for `text`: four bytes for each of its
// bytes, and the NUL.
std::size_t shown_room(const char* text);

// Writes `text` as put_shown would, and a NUL, to `into`, which has
// shown_room(text) bytes. Returns `into`.
char* show_into(const char* text, char* into);

} // namespace midline
