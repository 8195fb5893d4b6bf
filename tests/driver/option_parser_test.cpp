/*
 * Table-driven tests for reading options: each case's arguments go through planned_command_line,
 * which reads them into a plan and replays its set-option steps over the defaults. option_table
 * compares the bad options in order, the plan's option_error flag and, where a case gives them,
 * every compared setting plus quiet. long_short_table runs a long option and its short form after
 * the same prefix and demands identical settings. Short numeric options wrap their value, while
 * long ones are range-checked and rejected.
 */
#include "driver/option_parser.h"
#include "engine/settings.h"
#include "planned_command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace midline {
namespace {

using test_support::planned_command_line;

// Packs the compared settings and the separate quiet flag into one tuple, so a single EXPECT_EQ
// checks them all and prints every value on a mismatch; a field left out here is never compared.
auto fields(const option_settings& s, bool quiet) {
  return std::tuple(s.indent, s.indent_from_text, s.width, s.first_line, s.line_count,
                    s.fit_terminal, s.utf8, s.ambiguous_wide, s.keep_escapes, s.clusters,
                    s.block_mode, s.align, quiet);
}

struct option_case {
  std::vector<std::string> args{}; // after argument 0
  // Settings the options make of the defaults; unset where a bad option
  // leaves them open.
  std::optional<option_settings> applied{};
  bool quiet = false;             // what they make of -q's setting
  std::vector<std::string> bad{}; // the bad options, in order
};

// An argument as a test's name shows it: bytes outside printable ASCII as
// \xNN, so that what the tests print is always UTF-8.
void print_argument(const std::string& a, std::ostream* os) {
  static constexpr char digits[] = "0123456789abcdef";
  *os << '"';
  for (const char ch : a) {
    // Taken as unsigned so a byte at or above 0x80 yields its true nibbles; for 0xE9, c >> 4 is 14
    // and c & 0xF is 9, printing \xe9.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F)
      *os << ch;
    else
      *os << "\\x" << digits[c >> 4] << digits[c & 0xF];
  }
  *os << "\" ";
}

// Found by GoogleTest through argument-dependent lookup; shows a case by its arguments alone, each
// quoted and followed by a blank.
void PrintTo(const option_case& c, std::ostream* os) {
  for (const auto& a : c.args)
    print_argument(a, os);
}

class option_table : public testing::TestWithParam<option_case> {};

TEST_P(option_table, reads_each_option_into_its_setting_or_an_error) {
  const planned_command_line line(GetParam().args);
  EXPECT_EQ(line.bad_options(), GetParam().bad);
  // The flag must be set exactly when at least one bad option is expected, so both a stray error
  // and a missed one fail.
  EXPECT_EQ(line.plan().option_error, !GetParam().bad.empty());
  if (GetParam().applied) {
    const run_settings settings = line.settings();
    EXPECT_EQ(fields(settings.engine, settings.quiet),
              fields(*GetParam().applied, GetParam().quiet));
  }
}

option_case valid(std::vector<std::string> args, option_settings applied, bool quiet = false) {
  return {.args = std::move(args), .applied = applied, .quiet = quiet};
}

option_case bad(const std::string& arg) {
  return {.args = {arg}, .bad = {arg}};
}

// Short numeric values wrap. Width is read as signed 16-bit: -l65535 gives -1, and -l99999 gives
// 99999 − 65536 = 34463, then 34463 − 65536 = −31073. Line count and first line are unsigned:
// -n65536 gives 0, -s65539 gives 3. A bare option sets a fixed value: -l gives 65, -n unlimited,
// -s 1, -i 0.
INSTANTIATE_TEST_SUITE_P(
    values_and_wraps, option_table,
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

// -ii sets only the flag for taking the indent from the text; a later -i5 or bare -i changes the
// indent number but leaves the flag set.
INSTANTIATE_TEST_SUITE_P(
    indent_from_text, option_table,
    testing::Values(valid({"-ii"}, {.indent_from_text = true}),
                    valid({"-i7", "-ii"}, {.indent = 7, .indent_from_text = true}),
                    valid({"-ii", "-i5"}, {.indent = 5, .indent_from_text = true}),
                    valid({"-ii", "-i5", "-i"}, {.indent = 0, .indent_from_text = true})));

// -t takes exactly one digit, 0 or 1, and bare -t clears it; option letters are case-sensitive,
// and -t1 does not stop -l40 from setting the width.
INSTANTIATE_TEST_SUITE_P(
    fit_terminal, option_table,
    testing::Values(valid({"-t1"}, {.fit_terminal = true}), valid({"-t1", "-t0"}, {}),
                    valid({"-t1", "-t"}, {}),
                    valid({"-t1", "-l40"}, {.width = 40, .fit_terminal = true}), bad("-t2"),
                    bad("-t01"), bad("-t10"), bad("-tx"), bad("-T1")));

// -a takes 1 or 2 rather than 0 or 1; bare -u reads as off here because planned_command_line
// defaults to a locale that is not UTF-8.
INSTANTIATE_TEST_SUITE_P(
    text_modes, option_table,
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
  // The second argument makes the locale report UTF-8, so bare -u after -u0 turns utf8 back on.
  const planned_command_line line({"-u0", "-u"}, true);
  EXPECT_TRUE(line.settings().engine.utf8);
  EXPECT_FALSE(line.plan().option_error);
}

INSTANTIATE_TEST_SUITE_P(
    block_modes, option_table,
    testing::Values(valid({"-b1"}, {.block_mode = option_settings::blocks::between_blank_lines}),
                    valid({"-b2"}, {.block_mode = option_settings::blocks::whole_range}),
                    valid({"-b2", "-b0"}, {}), valid({"-b1", "-b"}, {}), bad("-b3"), bad("-b01"),
                    bad("-b12"), bad("-bx"), bad("-B1")));

// Short -r takes 0 or 1; long --align rejects left, a digit, an empty value, mixed case and a
// shortened option name.
INSTANTIATE_TEST_SUITE_P(
    alignment, option_table,
    testing::Values(valid({"-r1"}, {.align = option_settings::alignment::right}),
                    valid({"-r1", "-r0"}, {}), valid({"-r1", "-r"}, {}), bad("-r2"), bad("-r01"),
                    bad("-r10"), bad("-rx"), bad("-R1"), bad("--align=left"), bad("--align=Right"),
                    bad("--align=1"), bad("--align="), bad("--align"), bad("--al=right")));

// quiet sits outside the engine settings; the last row shows bare -e resetting escapes alone while
// -q1 still holds.
INSTANTIATE_TEST_SUITE_P(quiet, option_table,
                         testing::Values(valid({"-q1"}, {}, true), valid({"-q1", "-q0"}, {}),
                                         valid({"-q1", "-q"}, {}),
                                         valid({"-q1", "-l40"}, {.width = 40}, true),
                                         valid({"-e1", "-q1", "-e"}, {}, true), bad("-q2"),
                                         bad("-q01"), bad("-q10"), bad("-qx"), bad("-q 1"),
                                         bad("-Q1")));

// -x is accepted with anything after it, even text that looks like another option, and leaves
// every setting at its default.
INSTANTIATE_TEST_SUITE_P(x_changes_nothing, option_table,
                         testing::Values(valid({"-x", "-x5", "-xyz", "-x-q1", "-x 1"}, {})));

// Trailing letters, signs, blanks, a hex prefix, capitals, a digit with no option letter and bytes
// outside ASCII each make the whole argument bad.
INSTANTIATE_TEST_SUITE_P(bad_options, option_table,
                         testing::Values(bad("-iix"), bad("-ii0"), bad("-il5"), bad("-i5x"),
                                         bad("-l6x"), bad("-l+5"), bad("-l-5"), bad("-l 70"),
                                         bad("-l0x10"), bad("-L70"), bad("-N"), bad("-5"),
                                         bad("-w"), bad("-n-1"), bad("-s 3"), bad("-l7\xe9"),
                                         bad("-\xe9")));

// An error does not end the group, and one in an early group stays with
// the command line.
INSTANTIATE_TEST_SUITE_P(errors_in_groups, option_table,
                         testing::Values(option_case{.args = {"-w", "-l7x", "-l70", "-R", "notes"},
                                                     .bad = {"-w", "-l7x", "-R"}},
                                         option_case{.args = {"-w", "notes", "-l70"},
                                                     .bad = {"-w"}}));

struct long_case {
  std::vector<std::string> long_args; // after argument 0
  std::vector<std::string> short_args;
};

void PrintTo(const long_case& c, std::ostream* os) {
  for (const auto& a : c.long_args)
    print_argument(a, os);
}

class long_short_table : public testing::TestWithParam<long_case> {};

// From the defaults and from every field away from its default, so that a
// long option that sets nothing, or sets a field to another value, shows.
TEST_P(long_short_table, long_option_sets_what_its_short_form_sets) {
  // Moves every compared field away from its default, so a long option that sets nothing, or sets
  // another value, differs from its short form.
  const std::vector<std::string> changed{"-i7", "-ii", "-l40", "-s3", "-n9", "-t1", "-u1",
                                         "-a2", "-e1", "-g1",  "-b2", "-r1", "-q1"};
  for (const std::vector<std::string>& start : {std::vector<std::string>{}, changed}) {
    // The option under test comes after the prefix, so it is read last and its setting wins.
    auto from_start = [&](const std::vector<std::string>& args) {
      std::vector<std::string> all = start;
      all.insert(all.end(), args.begin(), args.end());
      return all;
    };
    const planned_command_line long_line(from_start(GetParam().long_args));
    const planned_command_line short_line(from_start(GetParam().short_args));
    // Both forms must read cleanly, so that any difference in settings comes from the option and
    // not from an error.
    EXPECT_EQ(long_line.bad_options(), std::vector<std::string>{});
    EXPECT_EQ(short_line.bad_options(), std::vector<std::string>{});
    const run_settings l = long_line.settings();
    const run_settings s = short_line.settings();
    EXPECT_EQ(fields(l.engine, l.quiet), fields(s.engine, s.quiet));
  }
}

// A long value may follow = or come as the next argument and may have leading zeros (0070 reads as
// 70). --margin=text matches -ii, --count=all matches bare -n, --locale matches bare -u, and
// centre and center both match -r0.
INSTANTIATE_TEST_SUITE_P(
    every_long_option, long_short_table,
    testing::Values(
        long_case{{"--width=70"}, {"-l70"}}, long_case{{"--width", "70"}, {"-l70"}},
        long_case{{"--width=0"}, {"-l0"}}, long_case{{"--width=32767"}, {"-l32767"}},
        long_case{{"--width=0070"}, {"-l70"}}, long_case{{"--margin=4"}, {"-i4"}},
        long_case{{"--margin", "32767"}, {"-i32767"}}, long_case{{"--margin=text"}, {"-ii"}},
        long_case{{"--margin", "text"}, {"-ii"}}, long_case{{"--start=1"}, {"-s1"}},
        long_case{{"--start", "65535"}, {"-s65535"}}, long_case{{"--count=0"}, {"-n0"}},
        long_case{{"--count=65535"}, {"-n65535"}}, long_case{{"--count=all"}, {"-n"}},
        long_case{{"--count", "all"}, {"-n"}}, long_case{{"--terminal"}, {"-t1"}},
        long_case{{"--no-terminal"}, {"-t0"}}, long_case{{"--utf8"}, {"-u1"}},
        long_case{{"--bytes"}, {"-u0"}}, long_case{{"--locale"}, {"-u"}},
        long_case{{"--wide-ambiguous"}, {"-a2"}}, long_case{{"--narrow-ambiguous"}, {"-a1"}},
        long_case{{"--escapes"}, {"-e1"}}, long_case{{"--no-escapes"}, {"-e0"}},
        long_case{{"--clusters"}, {"-g1"}}, long_case{{"--no-clusters"}, {"-g0"}},
        long_case{{"--blocks=none"}, {"-b0"}}, long_case{{"--blocks=paragraph"}, {"-b1"}},
        long_case{{"--blocks", "range"}, {"-b2"}}, long_case{{"--align=right"}, {"-r1"}},
        long_case{{"--align", "centre"}, {"-r0"}}, long_case{{"--align=center"}, {"-r0"}},
        long_case{{"--quiet"}, {"-q1"}}, long_case{{"--no-quiet"}, {"-q0"}}));

// Numbers are strict: digits only, within the range, no wrap. Names are
// exact, and a switch takes no value.
INSTANTIATE_TEST_SUITE_P(
    long_bad_values, option_table,
    testing::Values(bad("--width=32768"), bad("--width=99999"), bad("--width=65606"),
                    bad("--width=-5"), bad("--width=+5"), bad("--width="), bad("--width= 7"),
                    bad("--width=7x"), bad("--margin=32768"), bad("--margin=texts"),
                    bad("--margin=-1"), bad("--start=0"), bad("--start=65536"),
                    bad("--count=65536"), bad("--count=ALL"), bad("--count=-1"), bad("--blocks=1"),
                    bad("--blocks=Paragraph"), bad("--blocks="), bad("--blocks=para"),
                    bad("--quiet=1"), bad("--no-terminal=yes"), bad("--utf8="), bad("--help=1"),
                    bad("--version=2"), bad("--wdith=70"), bad("--wid=70"), bad("--w"),
                    bad("--term"), bad("--no-q"), bad("--Width=70"), bad("---width=70"),
                    bad("--=70"), bad("-h1"), bad("-H"), bad("--width"), bad("--count"),
                    bad("--blocks")));

// A long option that takes its value from the next argument reports both joined by one blank, even
// when that argument is empty or looks like an option; a value in range is also required, so
// --start 0 is bad.
INSTANTIATE_TEST_SUITE_P(
    long_value_from_next_argument, option_table,
    testing::Values(option_case{.args = {"--width", "abc"}, .bad = {"--width abc"}},
                    option_case{.args = {"--start", "0", "--count", ""},
                                .bad = {"--start 0", "--count "}},
                    option_case{.args = {"--blocks", "--width=5"}, .bad = {"--blocks --width=5"}},
                    valid({"--width", "70", "--count", "3"}, {.width = 70, .line_count = 3})));

} // namespace
} // namespace midline
