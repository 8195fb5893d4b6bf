#include "driver/option_parser.h"
#include "driver/run_state.h"
#include "engine/settings.h"
#include "support/capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace midline {
namespace {

using test_support::stderr_capture;

auto fields(const option_settings& s) {
  return std::tuple(s.indent, s.indent_from_text, s.width, s.first_line, s.line_count,
                    s.fit_terminal, s.utf8, s.ambiguous_wide, s.keep_escapes, s.clusters,
                    s.block_mode);
}

struct option_case {
  std::vector<std::string> args{}; // after argument 0
  int start = 1;                   // arg_index when the scan begins
  // Settings after the run pass from the defaults; unset where a bad option
  // leaves them open.
  std::optional<option_settings> applied{};
  bool error = false;
  int index_after = 1;
  std::string messages{}; // with reporting on; the program is called "centre"
};

void PrintTo(const option_case& c, std::ostream* os) {
  for (const auto& a : c.args)
    *os << '"' << a << "\" ";
}

class scan_options_table : public testing::TestWithParam<option_case> {
protected:
  void SetUp() override {
    arg_text_ = {"centre"};
    for (const auto& a : GetParam().args)
      arg_text_.push_back(a);
    for (auto& a : arg_text_)
      arg_ptrs_.push_back(a.data());
    arg_ptrs_.push_back(nullptr);
    run = run_state{};
    run.arg_count = static_cast<int>(arg_text_.size());
    run.args = arg_ptrs_.data();
    run.arg_index = GetParam().start;
    run.program_name = "centre";
    settings = option_settings{};
  }

  // Runs one scan and returns what it wrote to standard error.
  static std::string scan(bool check_only, bool report) {
    run.report_errors = report;
    stderr_capture capture;
    scan_options(check_only);
    return capture.text();
  }

  void expect_cursor_and_flag() const {
    EXPECT_EQ(run.option_error_seen, GetParam().error);
    EXPECT_EQ(run.arg_index, GetParam().index_after);
  }

private:
  std::vector<std::string> arg_text_;
  std::vector<char*> arg_ptrs_;
};

TEST_P(scan_options_table, run_pass_applies_the_group_and_reports_each_bad_option) {
  EXPECT_EQ(scan(false, true), GetParam().messages);
  expect_cursor_and_flag();
  if (GetParam().applied) {
    EXPECT_EQ(fields(settings), fields(*GetParam().applied));
  }
}

TEST_P(scan_options_table, check_pass_decides_alike_and_changes_nothing) {
  // Not the defaults, so that a bare option restoring its default would show.
  const option_settings before{.indent = 3, .width = 40, .first_line = 2, .line_count = 7};
  settings = before;
  EXPECT_EQ(scan(true, true), GetParam().messages);
  expect_cursor_and_flag();
  EXPECT_EQ(fields(settings), fields(before));
}

TEST_P(scan_options_table, is_silent_without_reporting) {
  EXPECT_EQ(scan(true, false), "");
  expect_cursor_and_flag();
}

option_case valid(std::vector<std::string> args, option_settings applied) {
  const int after = 1 + static_cast<int>(args.size());
  return {.args = std::move(args), .applied = applied, .index_after = after};
}

option_case bad(const std::string& arg) {
  return {.args = {arg},
          .error = true,
          .index_after = 2,
          .messages = "centre: option error: " + arg + "\n"};
}

INSTANTIATE_TEST_SUITE_P(
    values_and_wraps, scan_options_table,
    testing::Values(valid({}, {}), valid({"-l0"}, {.width = 0}), valid({"-l065"}, {.width = 65}),
                    valid({"-l65536"}, {.width = 0}), valid({"-l65535"}, {.width = -1}),
                    valid({"-l99999"}, {.width = -31073}), valid({"-l70", "-l"}, {.width = 65}),
                    valid({"-n"}, {.line_count = unlimited_line_count}),
                    valid({"-n5", "-n"}, {.line_count = unlimited_line_count}),
                    valid({"-n0"}, {.line_count = 0}), valid({"-n65535"}, {.line_count = 65535}),
                    valid({"-n65536"}, {.line_count = 0}), valid({"-s0"}, {.first_line = 0}),
                    valid({"-s9", "-s"}, {.first_line = 1}), valid({"-s65539"}, {.first_line = 3}),
                    valid({"-i9", "-i"}, {.indent = 0}), valid({"-i65535"}, {.indent = -1}),
                    valid({"-s3", "-n2", "-l40", "-i4"},
                          {.indent = 4, .width = 40, .first_line = 3, .line_count = 2})));

INSTANTIATE_TEST_SUITE_P(
    indent_from_text, scan_options_table,
    testing::Values(valid({"-ii"}, {.indent_from_text = true}),
                    valid({"-i7", "-ii"}, {.indent = 7, .indent_from_text = true}),
                    valid({"-ii", "-i5"}, {.indent = 5, .indent_from_text = true}),
                    valid({"-ii", "-i5", "-i"}, {.indent = 0, .indent_from_text = true})));

INSTANTIATE_TEST_SUITE_P(
    fit_terminal, scan_options_table,
    testing::Values(valid({"-t1"}, {.fit_terminal = true}), valid({"-t1", "-t0"}, {}),
                    valid({"-t1", "-t"}, {}),
                    valid({"-t1", "-l40"}, {.width = 40, .fit_terminal = true}), bad("-t2"),
                    bad("-t01"), bad("-t10"), bad("-tx"), bad("-T1")));

INSTANTIATE_TEST_SUITE_P(
    text_modes, scan_options_table,
    testing::Values(
        valid({"-u1"}, {.utf8 = true}), valid({"-u1", "-u0"}, {}), valid({"-u1", "-u"}, {}),
        valid({"-a2"}, {.ambiguous_wide = true}), valid({"-a2", "-a1"}, {}),
        valid({"-a2", "-a"}, {}), valid({"-e1"}, {.keep_escapes = true}), valid({"-e1", "-e0"}, {}),
        valid({"-e1", "-e"}, {}), valid({"-g1"}, {.clusters = true}), valid({"-g1", "-g"}, {}),
        valid({"-u1", "-a2", "-e1", "-g1"},
              {.utf8 = true, .ambiguous_wide = true, .keep_escapes = true, .clusters = true}),
        bad("-u2"), bad("-u01"), bad("-ux"), bad("-a0"), bad("-a3"), bad("-a12"), bad("-e2"),
        bad("-e10"), bad("-g2"), bad("-U1")));

// Bare -u goes back to what the locale chose, which may be UTF-8.
TEST(text_modes, bare_u_restores_the_locale_choice) {
  std::string args[] = {"centre", "-u0", "-u"};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), nullptr};
  run = run_state{};
  run.arg_count = 3;
  run.args = argv;
  run.arg_index = 1;
  run.utf8_locale = true;
  settings = option_settings{};
  scan_options(false);
  EXPECT_TRUE(settings.utf8);
  EXPECT_FALSE(run.option_error_seen);
}

INSTANTIATE_TEST_SUITE_P(
    block_modes, scan_options_table,
    testing::Values(valid({"-b1"}, {.block_mode = option_settings::blocks::between_blank_lines}),
                    valid({"-b2"}, {.block_mode = option_settings::blocks::whole_range}),
                    valid({"-b2", "-b0"}, {}), valid({"-b1", "-b"}, {}), bad("-b3"), bad("-b01"),
                    bad("-b12"), bad("-bx"), bad("-B1")));

INSTANTIATE_TEST_SUITE_P(x_changes_nothing, scan_options_table,
                         testing::Values(valid({"-x", "-x5", "-xyz", "-x-q", "-x 1"}, {})));

INSTANTIATE_TEST_SUITE_P(bad_options, scan_options_table,
                         testing::Values(bad("-iix"), bad("-ii0"), bad("-il5"), bad("-i5x"),
                                         bad("-l6x"), bad("-l+5"), bad("-l-5"), bad("-l 70"),
                                         bad("-l0x10"), bad("-L70"), bad("-N"), bad("-5"),
                                         bad("--"), bad("-q"), bad("-n-1"), bad("-s 3"),
                                         bad("-l7\xe9"), bad("-\xe9")));

INSTANTIATE_TEST_SUITE_P(
    group_ends, scan_options_table,
    testing::Values(
        option_case{.args = {"-l70", "-", "-l5"}, .applied = {{.width = 70}}, .index_after = 2},
        option_case{.args = {"-l70", "", "-l5"}, .applied = {{.width = 70}}, .index_after = 2},
        option_case{.args = {"-l70", "notes", "-l5"}, .applied = {{.width = 70}}, .index_after = 2},
        option_case{.args = {"-"}, .applied = {{}}, .index_after = 1},
        option_case{.args = {"notes", "-l5"}, .applied = {{}}, .index_after = 1},
        // a value is never taken from the next argument
        option_case{.args = {"-l", "70"}, .applied = {{}}, .index_after = 2},
        option_case{.args = {"notes", "-s3", "-n2", "more"},
                    .start = 2,
                    .applied = {{.first_line = 3, .line_count = 2}},
                    .index_after = 4},
        // an error does not end the group
        option_case{.args = {"-q", "-l7x", "-l70", "-r", "notes"},
                    .error = true,
                    .index_after = 5,
                    .messages = "centre: option error: -q\n"
                                "centre: option error: -l7x\n"
                                "centre: option error: -r\n"}));

TEST(scan_options, never_clears_the_error_flag) {
  std::string arg0 = "centre", arg1 = "-l70";
  char* args[] = {arg0.data(), arg1.data(), nullptr};
  run = run_state{};
  run.arg_count = 2;
  run.args = args;
  run.arg_index = 1;
  run.option_error_seen = true;
  scan_options(true);
  EXPECT_TRUE(run.option_error_seen);
  EXPECT_EQ(run.arg_index, 2);
}

} // namespace
} // namespace midline
