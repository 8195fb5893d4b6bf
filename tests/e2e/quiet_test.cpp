// -q1: no warnings about the inputs after it, every error all the same.
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace e2e {
namespace {

// One input for each warning, a directory that cannot be read, and a file
// that is missing.
class quiet : public testing::Test {
protected:
  // Each file draws one warning: a control byte, a block too long, a line of 1 MiB plus one byte,
  // and text after a Ctrl-Z. d is a directory, which is an error.
  void SetUp() override {
    box_.write("noisy", "a\x01"
                        "b\n");
    box_.write("block", repeated("x\n", 8193));
    box_.write("long", std::string(1024 * 1024 + 1, 'y') + "\n");
    box_.write("ctrl_z", "z\n\x1a"
                         "hidden\n");
    box_.make_dir("d");
  }

  static std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
      all += text;
    return all;
  }

  sandbox box_;
};

const std::string char_ignored = "midline: \"\\1\" char ignored.\n";

TEST_F(quiet, hides_warnings_per_input_and_no_error) {
  const std::vector<std::string> argv{"midline", "-q1",   "noisy",  "d",     "-b2",   "block",
                                      "-b",      "long",  "ctrl_z", "miss",  "-q0",   "noisy",
                                      "-q1",     "noisy", "-q",     "noisy", "ctrl_z"};
  std::vector<std::string> loud_argv;
  std::copy_if(argv.begin(), argv.end(), std::back_inserter(loud_argv),
               [](const std::string& arg) { return arg.rfind("-q", 0) != 0; });
  const outcome quietly = run(box_, {.argv = argv});
  const outcome loudly = run(box_, {.argv = loud_argv});

  const std::string cant_find = "midline: can't find miss\n";
  const std::string cant_read = "midline: can't read d: Is a directory\n";
  const std::string ctrl_z = "midline: ctrl_z: input ends at a Ctrl-Z.\n";
  // The missing file is reported first, before any input is read. Every other message follows its
  // input's place in argv.
  EXPECT_EQ(loudly.err, cant_find + char_ignored + cant_read +
                            "midline: block too long, centred in parts.\n"
                            "midline: line overflow!\n" +
                            ctrl_z + char_ignored + char_ignored + char_ignored + ctrl_z);
  // The errors for miss and d survive -q1. Of the warnings, only those after -q0 or a bare -q
  // remain: the second and fourth noisy and the last ctrl_z.
  EXPECT_EQ(quietly.err, cant_find + cant_read + char_ignored + char_ignored + ctrl_z);
  // The comparison uses EXPECT_TRUE, so a failure does not print two outputs over a megabyte long.
  EXPECT_TRUE(quietly.out == loudly.out);
  EXPECT_EQ(quietly.status, 1);
  EXPECT_EQ(loudly.status, 1);
}

TEST_F(quiet, still_reports_option_and_write_errors) {
  const outcome bad = run(box_, {.argv = {"midline", "-q1", "noisy", "-q2"}});
  EXPECT_EQ(bad.err, "midline: option error: -q2\nmidline: not performed.\n");
  EXPECT_EQ(bad.status, 254);

  const outcome full = run(box_, {.argv = {"midline", "-q1", "noisy"}, .stdout_path = "/dev/full"});
  EXPECT_EQ(full.err, "midline: write error: No space left on device\n");
  // -q1 does not hide a write error: writing to /dev/full still fails with status 1.
  EXPECT_EQ(full.status, 1);
}

} // namespace
} // namespace e2e
