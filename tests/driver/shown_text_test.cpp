/*
 * Checks the two ways a text is shown against the same expected bytes: put_shown writes to a
 * stream, and show_into writes into a buffer sized by shown_room. Valid UTF-8 passes unchanged.
 * Control bytes, DEL, C1 characters and bytes outside a valid sequence are each written as a
 * backslash and three octal digits.
 */
#include "driver/shown_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace midline {
namespace {

struct shown_case {
  const char* name; // ASCII, for the test's name
  std::string text;
  std::string shown;
};

void PrintTo(const shown_case& c, std::ostream* os) {
  *os << c.name;
}

class shown_table : public testing::TestWithParam<shown_case> {};

// open_memstream gathers the output in a malloc'd buffer whose bytes and size are final only after
// fclose, so the string is built after closing and the buffer is freed here.
std::string put_to_memory(const std::string& text) {
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* const to = open_memstream(&bytes, &size);
  put_shown(to, text.c_str());
  std::fclose(to);
  std::string result(bytes, size);
  std::free(bytes);
  return result;
}

TEST_P(shown_table, escapes_what_could_command_a_terminal) {
  EXPECT_EQ(put_to_memory(GetParam().text), GetParam().shown);
  // The buffer is sized by shown_room for the same text before show_into fills it.
  std::vector<char> room(shown_room(GetParam().text.c_str()));
  EXPECT_EQ(std::string(show_into(GetParam().text.c_str(), room.data())), GetParam().shown);
}

// Literals are split where a hex escape would otherwise swallow the characters after it. The
// output escape is always three octal digits, so ESC before 12 gives \03312 and the 1 cannot join
// the escape.
INSTANTIATE_TEST_SUITE_P(
    texts, shown_table,
    testing::Values(
        shown_case{"plain", "notes.txt", "notes.txt"}, shown_case{"empty", "", ""},
        shown_case{"utf8_kept", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80 \xc2\xa0",
                   "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80 \xc2\xa0"},
        shown_case{"title_sequence", "d\x1b]0;OWNED\a", "d\\033]0;OWNED\\007"},
        shown_case{"digit_after_escape",
                   "\x1b"
                   "12",
                   "\\03312"},
        shown_case{"c0_and_del", "\x01\t\r\n\x1f\x7f~", "\\001\\011\\015\\012\\037\\177~"},
        shown_case{"c1_in_utf8",
                   "a\xc2\x80\xc2\x9b"
                   "b\xc2\x9f",
                   "a\\302\\200\\302\\233b\\302\\237"},
        shown_case{"bytes_alone", "\x9b\xc0\xc1\xf5\xff", "\\233\\300\\301\\365\\377"},
        shown_case{"overlong", "\xc0\xaf\xe0\x80\xaf", "\\300\\257\\340\\200\\257"},
        shown_case{"surrogate", "\xed\xa0\x80", "\\355\\240\\200"},
        shown_case{"past_the_last_code_point", "\xf4\x90\x80\x80", "\\364\\220\\200\\200"},
        // a sequence cut short: its bytes escaped, what follows read afresh
        shown_case{"cut_short",
                   "\xe2\x82"
                   "a\xe2\x82\xac",
                   "\\342\\202a\xe2\x82\xac"},
        shown_case{"cut_short_at_the_end", "x\xf0\x9f\x98", "x\\360\\237\\230"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace midline
