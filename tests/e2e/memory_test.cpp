// Memory stays fixed: ordinary text, lines as long as may be held, and a line
// far longer, copied through, each within a small resident set.
#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {
namespace {

const std::string overflow = "midline: line overflow!\n";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

class memory : public ::testing::Test {
protected:
  void SetUp() override {
    if (sanitized)
      GTEST_SKIP() << "the sanitizers' own memory hides the program's";
  }

  // Runs midline on `args` and gives its peak resident set, in KiB.
  outcome measured(std::vector<std::string> args, long& peak_kb) {
    std::vector<std::string> argv = {"peak_rss", "rss", midline_binary};
    argv.insert(argv.end(), args.begin(), args.end());
    const outcome r = run(box_, {.program = PEAK_RSS, .argv = argv});
    peak_kb = std::stol(read_file(box_.path("rss")));
    return r;
  }

  sandbox box_;
};

TEST_F(memory, ordinary_text_stays_small) {
  const std::string words = "The quick brown fox jumps over the lazy dog, and again.";
  std::string text;
  std::string expected;
  while (text.size() < 20'000'000) {
    text += "   " + words + "\n";
    expected += centred(words);
  }
  box_.write("f", text);
  long peak_kb = 0;
  const outcome r = measured({"f"}, peak_kb);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == expected);
  EXPECT_LE(peak_kb, 2048);
}

// Held in a block too, where each line fills the block alone.
TEST_F(memory, lines_of_a_mebibyte_stay_under_4_mb) {
  std::string text;
  for (int i = 0; i < 20; ++i)
    text.append(1024 * 1024 - 1, ' ').append("x\n");
  box_.write("f", text);
  long peak_kb = 0;
  const outcome r = measured({"-b2", "f"}, peak_kb);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "midline: block too long, centred in parts.\n");
  std::string expected;
  for (int i = 0; i < 20; ++i)
    expected.append(32, ' ').append("x\n");
  EXPECT_EQ(r.out, expected);
  EXPECT_LE(peak_kb, 4096);
}

TEST_F(memory, line_of_100_mb_passes_through_under_4_mb) {
  std::string line(100'000'000, 'a');
  line += "\n";
  box_.write("f", line + " b\n");
  long peak_kb = 0;
  const outcome r = measured({"f"}, peak_kb);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, overflow);
  EXPECT_EQ(r.out.size(), line.size() + 34);
  EXPECT_TRUE(r.out == line + std::string(32, ' ') + "b\n");
  EXPECT_LE(peak_kb, 4096);
}

} // namespace
} // namespace e2e
