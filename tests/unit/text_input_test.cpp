// Text-mode input: CR LF arrives as LF, Ctrl-Z ends the input until rewound,
// every other byte arrives unchanged, also across refills of the buffer.
#include "engine_fixture.h"

#include <cerrno>
#include <fcntl.h>

namespace midline::test_support {
namespace {

using namespace std::string_literals;

// Every character the input delivers, up to its end.
std::string drain(input_stream& input) {
  std::string text;
  for (int c = input_getc(input); c != end_of_input; c = input_getc(input))
    text += static_cast<char>(c);
  return text;
}

struct text_mode_case {
  std::string name;
  std::string bytes;
  std::string delivered;
};

void PrintTo(const text_mode_case& c, std::ostream* os) {
  *os << c.name;
}

class text_mode : public engine_test, public ::testing::WithParamInterface<text_mode_case> {};

TEST_P(text_mode, delivers_the_bytes_by_the_text_mode_rules) {
  feed(GetParam().bytes);
  EXPECT_EQ(drain(input), GetParam().delivered);
}

INSTANTIATE_TEST_SUITE_P(
    rules, text_mode,
    ::testing::Values(text_mode_case{"empty", "", ""},
                      text_mode_case{"cr_lf_becomes_lf", "a\r\nb\r\n", "a\nb\n"},
                      text_mode_case{"lone_cr_stays", "a\rb", "a\rb"},
                      text_mode_case{"cr_at_end_stays", "ab\r", "ab\r"},
                      text_mode_case{"cr_before_cr_lf_stays", "\r\r\n", "\r\n"},
                      text_mode_case{"lf_cr_unchanged", "\n\rx", "\n\rx"},
                      text_mode_case{"ctrl_z_ends_input", "ab\032cd\n", "ab"},
                      text_mode_case{"cr_before_ctrl_z_stays", "a\r\x1a\n", "a\r"},
                      text_mode_case{"other_bytes_unchanged", "\0\x01\b\t\v\f\x1b\x7f\x80\xff"s,
                                     "\0\x01\b\t\v\f\x1b\x7f\x80\xff"s}),
    [](const auto& info) { return info.param.name; });

// The same rules where the pair or the stop falls on the first refill: the
// input holds input_buffer_size - 1 filler bytes and then `bytes`.
class refill_boundary : public engine_test, public ::testing::WithParamInterface<text_mode_case> {};

TEST_P(refill_boundary, keeps_the_text_mode_rules) {
  const std::string filler(input_buffer_size - 1, 'x');
  feed(filler + GetParam().bytes);
  EXPECT_TRUE(same_bytes(drain(input), filler + GetParam().delivered));
}

INSTANTIATE_TEST_SUITE_P(
    rules, refill_boundary,
    ::testing::Values(text_mode_case{"cr_lf_straddles", "\r\ny", "\ny"},
                      text_mode_case{"lone_cr_last_in_first_read", "\ry", "\ry"},
                      text_mode_case{"cr_last_in_input", "\r", "\r"},
                      text_mode_case{"cr_then_ctrl_z_across_reads", "\r\x1a\n", "\r"},
                      text_mode_case{"ctrl_z_first_in_second_read", "x\x1az", "x"}),
    [](const auto& info) { return info.param.name; });

TEST_F(engine_test, cr_lf_straddling_two_reads_of_a_pipe_arrives_as_lf) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  write_fully(ends[1], "ab\r");
  attach_input(input, ends[0]);
  EXPECT_EQ(input_getc(input), 'a'); // the first read takes all three bytes waiting
  EXPECT_EQ(input_getc(input), 'b');
  write_fully(ends[1], "\ncd");
  close(ends[1]);
  EXPECT_EQ(drain(input), "\ncd");
  close(ends[0]);
}

TEST_F(engine_test, ctrl_z_keeps_reporting_the_end_until_rewound) {
  feed("a\r\nb\032cd\n");
  EXPECT_EQ(drain(input), "a\nb");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(input_getc(input), end_of_input);
  rewind_input(input);
  EXPECT_EQ(drain(input), "a\nb");
}

TEST_F(engine_test, rewind_reads_again_from_the_start) {
  feed("one\r\ntwo");
  EXPECT_EQ(input_getc(input), 'o');
  EXPECT_EQ(drain(input), "ne\ntwo");
  rewind_input(input);
  EXPECT_EQ(drain(input), "one\ntwo");
}

TEST_F(engine_test, read_error_ends_the_input_silently) {
  const int directory = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  attach_input(input, directory);
  EXPECT_EQ(read_line(), -1);
  EXPECT_EQ(input.error, EISDIR);
  EXPECT_EQ(input_getc(input), end_of_input);
  EXPECT_EQ(errors(), "");
  close(directory);
}

} // namespace
} // namespace midline::test_support
