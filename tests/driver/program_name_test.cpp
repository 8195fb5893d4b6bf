/*
 * Checks program_name, which picks the name for messages from argument zero: the text after the
 * last slash that has something after it, or a fallback when there is no argument zero.
 */
#include "driver/program_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace midline {
namespace {

struct name_case {
  std::string arg0;
  std::string name;
};

void PrintTo(const name_case& c, std::ostream* os) {
  *os << '"' << c.arg0 << "\" gives \"" << c.name << '"';
}

class program_name_table : public testing::TestWithParam<name_case> {};

// Copied into a writable string because program_name takes an array of char*.
TEST_P(program_name_table, takes_the_text_after_the_last_slash_that_has_a_follower) {
  std::string arg0 = GetParam().arg0;
  char* args[] = {arg0.data(), nullptr};
  EXPECT_EQ(std::string(program_name(1, args)), GetParam().name);
}

// In "a//" only the first slash has text after it, so the name is "/"; a backslash counts as an
// ordinary character.
INSTANTIATE_TEST_SUITE_P(names, program_name_table,
                         testing::Values(name_case{"a/b/c", "c"}, name_case{"c", "c"},
                                         name_case{"a/b/", "b/"}, name_case{"a//", "/"},
                                         name_case{"/", "/"}, name_case{"//x", "x"},
                                         name_case{"a\\b\\c", "a\\b\\c"}, name_case{"", ""}));

// execve allows an empty argument vector; the name then falls back.
TEST(program_name, without_argument_zero_is_midline) {
  char* args[] = {nullptr};
  EXPECT_EQ(std::string(program_name(0, args)), "midline");
}

} // namespace
} // namespace midline
