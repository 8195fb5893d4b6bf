/*
 * Tests read_command_line through the planned_command_line helper. Each table case gives the
 * arguments after argument 0 and the steps expected, each step written by described as its kind
 * followed by the argument and value it came from. The tables show that arguments are taken in
 * order, and that standard input is added when no file or "-" follows the last option. They also
 * show how long options take their values, how "--" ends the options, and which argument decides a
 * help or version request.
 */
#include "driver/command_plan.h"
#include "planned_command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace midline {
namespace {

using test_support::planned_command_line;

// A step as text: what it does, and the argument it comes from, if any.
std::string described(const plan_step& step) {
  // The name is picked by the numeric value of step.what, so these names have to follow the order
  // of its enumerators.
  const char* const kinds[] = {"set", "bad", "file", "stdin"};
  std::string text = kinds[static_cast<int>(step.what)];
  // The argument comes first, then the value, each after a space: "--width" with value "70" gives
  // "set --width 70". A null adds nothing, but an empty argument still adds its space, giving
  // "file ".
  for (const char* arg : {step.argument, step.value}) {
    if (arg != nullptr)
      text += std::string(" ") + arg;
  }
  return text;
}

struct plan_case {
  std::vector<std::string> args; // after argument 0
  std::vector<std::string> steps;
};

// Lets googletest name a failing case by its quoted arguments instead of its bytes.
void PrintTo(const plan_case& c, std::ostream* os) {
  for (const auto& a : c.args)
    *os << '"' << a << "\" ";
}

class plan_table : public testing::TestWithParam<plan_case> {};

TEST_P(plan_table, takes_the_arguments_in_order_and_stdin_after_a_last_option) {
  const planned_command_line line(GetParam().args);
  std::vector<std::string> steps;
  for (const plan_step& step : line.steps()) {
    steps.push_back(described(step));
    // No step should be marked unreadable, since the plan is only read here and no file has been
    // opened.
    EXPECT_FALSE(step.unreadable) << "before any check";
  }
  EXPECT_EQ(steps, GetParam().steps);
}

// A short option carries its value in the same argument, so "-l" and "70" are an option and a
// file. An empty argument is planned as a file, "-" reads standard input each time it appears, and
// ignored or bad options still count as options when deciding whether standard input is added.
INSTANTIATE_TEST_SUITE_P(
    steps, plan_table,
    testing::Values(plan_case{{}, {"stdin"}}, plan_case{{"-l70"}, {"set -l70", "stdin"}},
                    plan_case{{"notes"}, {"file notes"}}, plan_case{{"-"}, {"stdin -"}},
                    plan_case{{"-", "-"}, {"stdin -", "stdin -"}},
                    plan_case{{"-l70", "-", "-l5"}, {"set -l70", "stdin -", "set -l5", "stdin"}},
                    plan_case{{"-l70", "", "-l5"}, {"set -l70", "file ", "set -l5", "stdin"}},
                    plan_case{{"notes", "-l5"}, {"file notes", "set -l5", "stdin"}},
                    // a value is never taken from the next argument
                    plan_case{{"-l", "70"}, {"set -l", "file 70"}},
                    plan_case{{"notes", "-s3", "-n2", "more"},
                              {"file notes", "set -s3", "set -n2", "file more"}},
                    // an ignored option and a bad one are options all the same
                    plan_case{{"notes", "-x"}, {"file notes", "set -x", "stdin"}},
                    plan_case{{"-w", "-l7x", "-l70", "-R", "notes"},
                              {"bad -w", "bad -l7x", "set -l70", "bad -R", "file notes"}},
                    plan_case{{"notes", "-w"}, {"file notes", "bad -w", "stdin"}}));

// A long option takes its value from the next argument, valid or not, and
// "--" ends the options.
INSTANTIATE_TEST_SUITE_P(
    long_options_and_end, plan_table,
    testing::Values(plan_case{{"--width", "70"}, {"set --width 70", "stdin"}},
                    plan_case{{"--width=70", "70"}, {"set --width=70", "file 70"}},
                    plan_case{{"--quiet", "1"}, {"set --quiet", "file 1"}},
                    plan_case{{"--width", "abc", "notes"}, {"bad --width abc", "file notes"}},
                    plan_case{{"--width", "-l5"}, {"bad --width -l5", "stdin"}},
                    plan_case{{"notes", "--width"}, {"file notes", "bad --width", "stdin"}},
                    plan_case{{"--", "-l70"}, {"file -l70"}}, plan_case{{"--"}, {"stdin"}},
                    plan_case{{"notes", "--"}, {"file notes", "stdin"}},
                    plan_case{{"--", "--"}, {"file --"}},
                    plan_case{{"--", "-", "--width"}, {"stdin -", "file --width"}},
                    plan_case{{"-l70", "--", "notes"}, {"set -l70", "file notes"}},
                    plan_case{{"--", "--help"}, {"file --help"}},
                    plan_case{{"-x", "--width=5"}, {"set -x", "set --width=5", "stdin"}}));

struct info_case {
  std::vector<std::string> args; // after argument 0
  info_request info;
};

void PrintTo(const info_case& c, std::ostream* os) {
  for (const auto& a : c.args)
    *os << '"' << a << "\" ";
}

class info_table : public testing::TestWithParam<info_case> {};

TEST_P(info_table, finds_the_first_request_among_the_options) {
  const planned_command_line line(GetParam().args);
  EXPECT_EQ(line.plan().info, GetParam().info);
}

// The first of -h, --help or --version met decides, and only those exact spellings count. An
// argument after "--", or one taken as the value of --width, is no request.
INSTANTIATE_TEST_SUITE_P(
    requests, info_table,
    testing::Values(info_case{{}, info_request::none}, info_case{{"-h"}, info_request::help},
                    info_case{{"--help"}, info_request::help},
                    info_case{{"--version"}, info_request::version},
                    info_case{{"-w", "notes", "--version", "-h"}, info_request::version},
                    info_case{{"--help", "--version"}, info_request::help},
                    info_case{{"--", "--help"}, info_request::none},
                    info_case{{"--width", "--help"}, info_request::none},
                    info_case{{"-h1"}, info_request::none}, info_case{{"-H"}, info_request::none},
                    info_case{{"--help=1"}, info_request::none},
                    info_case{{"--hel"}, info_request::none}));

// execve allows an empty argument vector: standard input is read then too.
TEST(command_plan, without_argument_zero_reads_stdin) {
  // argc is 0 and argv holds only its terminating null. room has space for exactly the one step
  // expected, the stdin step.
  char* argv[] = {nullptr};
  plan_step room[1];
  const command_plan plan = read_command_line(0, argv, false, room);
  ASSERT_EQ(plan.count, 1u);
  EXPECT_EQ(described(plan.steps[0]), "stdin");
  EXPECT_FALSE(plan.option_error);
}

} // namespace
} // namespace midline
