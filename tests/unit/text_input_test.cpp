// Text-mode input, a line at a time: a line ends at LF, CR LF or FF, Ctrl-Z
// ends the input until rewound, every other byte arrives unchanged, also
// across refills of the buffer and short reads of a pipe.
#include "engine_fixture.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>

namespace midline::test_support {
namespace {

using namespace std::string_literals;

// Every line the input delivers, up to its end: its text, then its line end
// in brackets.
std::string drain(input_stream& input) {
  std::string text;
  line_view line;
  while (find_line(input, line, vector_width::narrow) == line_found::line) {
    text.append(line.begin, line.end);
    text += '[';
    text.append(line.end, line.next);
    text += ']';
    take_line(input, line);
  }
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

class text_mode_input : public engine_test, public ::testing::WithParamInterface<text_mode_case> {};

TEST_P(text_mode_input, delivers_the_bytes_by_the_text_mode_rules) {
  feed(GetParam().bytes);
  EXPECT_EQ(drain(input), GetParam().delivered);
}

INSTANTIATE_TEST_SUITE_P(
    rules, text_mode_input,
    ::testing::Values(text_mode_case{"empty", "", ""},
                      text_mode_case{"cr_lf_ends_a_line", "a\r\nb\r\n", "a[\r\n]b[\r\n]"},
                      text_mode_case{"lone_cr_stays", "a\rb", "a\rb[]"},
                      text_mode_case{"cr_at_end_stays", "ab\r", "ab\r[]"},
                      text_mode_case{"cr_before_cr_lf_stays", "\r\r\n", "\r[\r\n]"},
                      text_mode_case{"lf_cr_unchanged", "\n\rx", "[\n]\rx[]"},
                      text_mode_case{"ff_ends_a_line", "a\fb\n", "a[\f]b[\n]"},
                      text_mode_case{"ctrl_z_ends_input", "ab\032cd\n", "ab[]"},
                      text_mode_case{"cr_before_ctrl_z_stays", "a\r\x1a\n", "a\r[]"},
                      text_mode_case{"other_bytes_unchanged", "\0\x01\b\t\v\x1b\x7f\x80\xff"s,
                                     "\0\x01\b\t\v\x1b\x7f\x80\xff[]"s}),
    [](const auto& info) { return info.param.name; });

// The same rules where the pair or the stop falls on the first refill: the
// input holds read_size - 1 filler bytes, part of the first line, and then
// `bytes`.
class refill_boundary : public engine_test, public ::testing::WithParamInterface<text_mode_case> {};

TEST_P(refill_boundary, keeps_the_text_mode_rules) {
  const std::string filler(read_size - 1, 'x');
  feed(filler + GetParam().bytes);
  EXPECT_TRUE(same_bytes(drain(input), filler + GetParam().delivered));
}

INSTANTIATE_TEST_SUITE_P(
    rules, refill_boundary,
    ::testing::Values(text_mode_case{"cr_lf_straddles", "\r\ny", "[\r\n]y[]"},
                      text_mode_case{"lone_cr_last_in_first_read", "\ry", "\ry[]"},
                      text_mode_case{"cr_last_in_input", "\r", "\r[]"},
                      text_mode_case{"cr_then_ctrl_z_across_reads", "\r\x1a\n", "\r[]"},
                      text_mode_case{"ctrl_z_first_in_second_read", "x\x1az", "x[]"}),
    [](const auto& info) { return info.param.name; });

TEST_F(engine_test, cr_lf_straddling_two_reads_of_a_pipe_ends_the_line) {
  // Each write is one record, and each read takes at most one.
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
  write_fully(ends[1], "ab\r");
  write_fully(ends[1], "\ncd");
  close(ends[1]);
  attach_input(input, ends[0]);
  EXPECT_EQ(drain(input), "ab[\r\n]cd[]");
  close(ends[0]);
}

TEST_F(engine_test, ctrl_z_keeps_reporting_the_end_until_rewound) {
  feed("a\r\nb\032cd\n");
  EXPECT_EQ(drain(input), "a[\r\n]b[]");
  EXPECT_EQ(drain(input), "");
  rewind_input(input);
  EXPECT_EQ(drain(input), "a[\r\n]b[]");
}

TEST_F(engine_test, rewind_reads_again_from_the_start) {
  feed("one\r\ntwo");
  line_view line;
  ASSERT_EQ(find_line(input, line, vector_width::narrow), line_found::line);
  take_line(input, line);
  EXPECT_EQ(drain(input), "two[]");
  rewind_input(input);
  EXPECT_EQ(drain(input), "one[\r\n]two[]");
}

TEST_F(engine_test, read_error_ends_the_input_silently) {
  const int directory = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  attach_input(input, directory);
  EXPECT_EQ(read_line(), -1);
  EXPECT_EQ(input.error, EISDIR);
  EXPECT_EQ(drain(input), "");
  EXPECT_EQ(errors(), "");
  close(directory);
}

} // namespace
} // namespace midline::test_support
