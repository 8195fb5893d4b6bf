// The command line end to end: option errors and their reporting, file
// operands, standard input, and settings applied in command-line order.
#include "harness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace {

// One end-to-end run: the arguments including argument zero, files written into the sandbox first,
// the kind of standard input, and the exact output, error text and exit status expected.
struct cli_case {
  std::string name;
  std::vector<std::string> argv{};
  std::vector<std::pair<std::string, std::string>> files{};
  standard_input in{};
  std::string out{};
  std::string err{};
  // The rows expect 254 when an option error stops the run, 1 when only a file was missing, and 0
  // otherwise.
  int status = 0;
  std::optional<std::string> stdin_left{}; // checked where standard input is a pipe
};

// Shows a row by its name alone, keeping long argument lists and file contents out of messages.
void PrintTo(const cli_case& c, std::ostream* os) {
  *os << c.name;
}

class command_line_table : public testing::TestWithParam<cli_case> {};

// Each row gets a fresh sandbox, so files written for one row never reach another.
TEST_P(command_line_table, gives_the_expected_bytes_and_status) {
  const cli_case& c = GetParam();
  sandbox box;
  for (const auto& [name, bytes] : c.files)
    box.write(name, bytes);
  const outcome r = run(box, {.argv = c.argv, .in = c.in});
  // All three are compared exactly, so an extra newline or message fails the row.
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
  // Finding the piped text whole shows standard input was never read; an empty value shows it was
  // read to the end.
  if (c.stdin_left) {
    EXPECT_EQ(r.stdin_left, *c.stdin_left);
  }
}

// The row's name becomes the test name, so names must be unique and made of letters, digits and
// underscores.
std::string case_name(const testing::TestParamInfo<cli_case>& info) {
  return info.param.name;
}

// Piped in where a row must prove standard input stays unread, since it then comes back whole in
// stdin_left.
const std::string typed = "typed\n";
const std::string hi = "hi\n";

// Seven lines L1 to L7, and helpers for what becomes of them.
std::string seven_lines() {
  std::string text;
  for (int i = 1; i <= 7; ++i)
    text += "L" + std::to_string(i) + "\n";
  return text;
}

// The same lines that seven_lines gives, passed through unchanged, for lines outside the range an
// option covers.
std::string lines_copied(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i)
    text += "L" + std::to_string(i) + "\n";
  return text;
}

// The same lines centred at the harness's default width, for lines inside the range.
std::string lines_centred(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i)
    text += centred("L" + std::to_string(i));
  return text;
}

// Any option error gives status 254 and "not performed.", and no input is read: neither a file
// named before the error nor standard input. A missing file alone gives status 1, while readable
// inputs around it are still centred; an empty argument counts as a missing file. Each error is
// reported once, in argument order. A short option never takes the next argument, so in the
// arguments -l and 70 the 70 is read as a file. The name in each message comes from argument zero.
INSTANTIATE_TEST_SUITE_P(
    errors, command_line_table,
    testing::Values(cli_case{.name = "missing_file_then_bad_option_performs_nothing",
                             .argv = {"midline", "m", "-w"},
                             .in = stdin_pipe(typed),
                             .err = "midline: can't find m\n"
                                    "midline: option error: -w\n"
                                    "midline: not performed.\n",
                             .status = 254,
                             .stdin_left = typed},
                    cli_case{.name = "bad_option_at_the_end_prevents_reading_stdin",
                             .argv = {"midline", "a", "-l70", "-l6x"},
                             .files = {{"a", hi}},
                             .in = stdin_pipe(typed),
                             .err = "midline: option error: -l6x\n"
                                    "midline: not performed.\n",
                             .status = 254,
                             .stdin_left = typed},
                    cli_case{.name = "every_error_reported_once_in_order",
                             .argv = {"midline", "-w", "m", "-l7x", "a", "-l70", "n", "-R"},
                             .files = {{"a", hi}},
                             .err = "midline: option error: -w\n"
                                    "midline: can't find m\n"
                                    "midline: option error: -l7x\n"
                                    "midline: can't find n\n"
                                    "midline: option error: -R\n"
                                    "midline: not performed.\n",
                             .status = 254},
                    cli_case{.name = "long_option_errors_show_the_value_taken",
                             .argv = {"midline", "--wdith=70", "--width", "abc", "--start=0",
                                      "--quiet=1", "--count"},
                             .in = stdin_pipe(typed),
                             .err = "midline: option error: --wdith=70\n"
                                    "midline: option error: --width abc\n"
                                    "midline: option error: --start=0\n"
                                    "midline: option error: --quiet=1\n"
                                    "midline: option error: --count\n"
                                    "midline: not performed.\n",
                             .status = 254,
                             .stdin_left = typed},
                    cli_case{.name = "blank_inside_an_option_is_an_error",
                             .argv = {"midline", "-l 70"},
                             .in = stdin_pipe(typed),
                             .err = "midline: option error: -l 70\n"
                                    "midline: not performed.\n",
                             .status = 254,
                             .stdin_left = typed},
                    cli_case{.name = "empty_argument_is_a_missing_file",
                             .argv = {"midline", "", "a"},
                             .files = {{"a", hi}},
                             .in = stdin_pipe(typed),
                             .out = centred("hi"),
                             .err = "midline: can't find \n",
                             .status = 1,
                             .stdin_left = typed},
                    cli_case{.name = "missing_file_among_readable_ones_is_skipped",
                             .argv = {"midline", "a", "m", "b"},
                             .files = {{"a", "one\n"}, {"b", "two\n"}},
                             .out = centred("one") + centred("two"),
                             .err = "midline: can't find m\n",
                             .status = 1},
                    cli_case{.name = "value_in_the_next_argument_is_a_file_operand",
                             .argv = {"midline", "-l", "70"},
                             .in = stdin_pipe(typed),
                             .err = "midline: can't find 70\n",
                             .status = 1,
                             .stdin_left = typed},
                    cli_case{.name = "name_after_the_last_slash",
                             .argv = {"a/b/c", "-w"},
                             .err = "c: option error: -w\n"
                                    "c: not performed.\n",
                             .status = 254},
                    cli_case{.name = "trailing_slash_kept_in_the_name",
                             .argv = {"a/b/", "m"},
                             .err = "b/: can't find m\n",
                             .status = 1}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    inputs_in_order, command_line_table,
    testing::Values(cli_case{.name = "empty_command_line_reads_stdin",
                             .argv = {"midline"},
                             .in = stdin_pipe(hi),
                             .out = centred("hi"),
                             .stdin_left = ""},
                    cli_case{.name = "options_alone_read_stdin_with_them",
                             .argv = {"midline", "-l70"},
                             .in = stdin_pipe(hi),
                             .out = centred("hi", 70),
                             .stdin_left = ""},
                    cli_case{.name = "file_keeps_defaults_stdin_after_gets_the_option",
                             .argv = {"midline", "f", "-l70"},
                             .files = {{"f", hi}},
                             .in = stdin_file(hi),
                             .out = centred("hi") + centred("hi", 70)},
                    cli_case{.name = "count_applies_to_later_inputs_only",
                             .argv = {"midline", "a", "-n5", "b"},
                             .files = {{"a", seven_lines()}, {"b", seven_lines()}},
                             .out = lines_centred(1, 7) + lines_centred(1, 5) + lines_copied(6, 7)},
                    cli_case{.name = "first_line_holds_for_every_input_after_it",
                             .argv = {"midline", "-s3", "a", "b"},
                             .files = {{"a", seven_lines()}, {"b", seven_lines()}},
                             .out = lines_copied(1, 2) + lines_centred(3, 7) + lines_copied(1, 2) +
                                    lines_centred(3, 7)},
                    cli_case{.name = "stdin_from_a_file_is_read_again",
                             .argv = {"midline", "-", "-l70"},
                             .in = stdin_file(hi),
                             .out = centred("hi") + centred("hi", 70)},
                    cli_case{.name = "stdin_from_a_pipe_gives_nothing_the_second_time",
                             .argv = {"midline", "-", "-"},
                             .in = stdin_pipe(hi),
                             .out = centred("hi"),
                             .stdin_left = ""},
                    cli_case{.name = "stdin_between_files",
                             .argv = {"midline", "a", "-", "-i3", "a"},
                             .files = {{"a", "one\n"}},
                             .in = stdin_file("two\n"),
                             .out = centred("one") + centred("two") + "   " + centred("one")},
                    cli_case{.name = "count_of_65536_wraps_to_none",
                             .argv = {"midline", "-n65536"},
                             .in = stdin_file("  hi\t\n"),
                             .out = "  hi\t\n"},
                    cli_case{.name = "bare_count_restores_no_limit",
                             .argv = {"midline", "-n1", "-n"},
                             .in = stdin_file(seven_lines()),
                             .out = lines_centred(1, 7)},
                    cli_case{.name = "double_hyphen_ends_the_options",
                             .argv = {"midline", "--", "-l70", "-", "--"},
                             .files = {{"-l70", "one\n"}, {"--", "two\n"}},
                             .in = stdin_file(hi),
                             .out = centred("one") + centred("hi") + centred("two")},
                    cli_case{.name = "double_hyphen_at_the_end_reads_stdin",
                             .argv = {"midline", "--width", "70", "--"},
                             .in = stdin_pipe(hi),
                             .out = centred("hi", 70),
                             .stdin_left = ""},
                    cli_case{.name = "long_option_applies_to_the_inputs_after_it",
                             .argv = {"midline", "a", "--width=70", "a", "--count", "1", "a"},
                             .files = {{"a", "one\ntwo\n"}},
                             .out = centred("one") + centred("two") + centred("one", 70) +
                                    centred("two", 70) + centred("one", 70) + "two\n"},
                    cli_case{.name = "width_65535_reads_as_minus_one",
                             .argv = {"midline", "-l65535"},
                             .in = stdin_file("  hi\n"),
                             .out = "hi\n"}),
    case_name);

} // namespace
} // namespace e2e
