// Inputs no one writes by hand: binary files, huge lines, many lines, a last
// line without its end, a FIFO.
#include "harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace e2e {
namespace {

constexpr char ctrl_z = 26;

bool is_rejected(unsigned char c) {
  const bool accepted =
      (c >= 32 && c <= 126) || c == '\b' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
  return !accepted;
}

// What reading in text mode delivers: up to the first Ctrl-Z, CR LF as LF.
std::string text_mode(const std::string& bytes) {
  const std::string kept = bytes.substr(0, bytes.find(ctrl_z));
  std::string result;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (!(kept[i] == '\r' && i + 1 < kept.size() && kept[i + 1] == '\n'))
      result += kept[i];
  }
  return result;
}

std::string visible(const std::string& text) {
  std::string result;
  for (const char c : text) {
    if (c >= 33 && c <= 126)
      result += c;
  }
  return result;
}

std::string warning_for(unsigned char c) {
  char text[64];
  std::snprintf(text, sizeof text, "midline: \"\\%o\" char ignored.\n", c);
  return text;
}

const std::string overflow = "midline: line overflow!\n";

// Standard error without its overflow messages, which a binary file may well
// cause too.
std::string without_overflows(const std::string& err) {
  std::string result;
  std::size_t start = 0;
  while (start < err.size()) {
    const std::size_t end = err.find('\n', start);
    const std::string line = err.substr(start, end - start + 1);
    if (line != overflow)
      result += line;
    start = end == std::string::npos ? err.size() : end + 1;
  }
  return result;
}

// A program file holds a Ctrl-Z with more after it: the text it hides is said.
const std::string ctrl_z_message = "midline: prog: input ends at a Ctrl-Z.\n";

class binary_file : public testing::Test {
protected:
  void SetUp() override {
    bytes_ = read_file("/usr/bin/true");
    ASSERT_GT(bytes_.size(), 1000u);
    ASSERT_NE(bytes_.find_first_not_of(ctrl_z, bytes_.find(ctrl_z)), std::string::npos);
    box_.write("prog", bytes_);
  }

  sandbox box_;
  std::string bytes_;
};

TEST_F(binary_file, centred_with_one_warning_per_rejected_byte) {
  const std::string delivered = text_mode(bytes_);
  std::string warnings;
  for (const char c : delivered) {
    if (is_rejected(static_cast<unsigned char>(c)))
      warnings += warning_for(static_cast<unsigned char>(c));
  }
  ASSERT_FALSE(warnings.empty());
  const outcome r = run(box_, {.argv = {"midline", "prog"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(without_overflows(r.err), warnings + ctrl_z_message);
  EXPECT_EQ(visible(r.out), visible(delivered));
}

TEST_F(binary_file, copied_as_text_mode_delivers_it) {
  const outcome r = run(box_, {.argv = {"midline", "-n0", "prog"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, ctrl_z_message);
  EXPECT_TRUE(r.out == text_mode(bytes_));
}

TEST(huge_line, passes_through_whole_after_one_message) {
  constexpr std::size_t length = 5'000'000;
  std::string line;
  for (std::size_t i = 0; i < length; ++i)
    line += static_cast<char>('a' + i % 26);
  sandbox box;
  box.write("f", line + "\n");

  // Too long to hold: one message, and the line as it came.
  const std::string messages = overflow;
  const std::string expected = line + "\n";

  const outcome centring = run(box, {.argv = {"midline", "f"}});
  EXPECT_EQ(centring.status, 0);
  EXPECT_EQ(centring.err.size(), messages.size());
  EXPECT_TRUE(centring.err == messages);
  EXPECT_EQ(centring.out.size(), expected.size());
  EXPECT_TRUE(centring.out == expected);

  const outcome copying = run(box, {.argv = {"midline", "-n0", "f"}});
  EXPECT_EQ(copying.status, 0);
  EXPECT_EQ(copying.err, "");
  EXPECT_TRUE(copying.out == expected);
}

TEST(many_lines, are_all_centred) {
  std::string input;
  std::string expected;
  for (int i = 1; i <= 100'000; ++i) {
    const std::string text = "line " + std::to_string(i);
    input += text + "\n";
    expected += centred(text);
  }
  sandbox box;
  box.write("f", input);
  const outcome r = run(box, {.argv = {"midline", "f"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.size(), expected.size());
  EXPECT_TRUE(r.out == expected);
}

TEST(last_line_without_its_end, is_written_without_one_in_every_phase) {
  sandbox box;
  box.write("f", "abc\ndef");
  std::string centred_def = centred("def");
  centred_def.pop_back();
  struct {
    std::vector<std::string> argv;
    std::string out;
  } const cases[] = {
      {{"midline", "f"}, centred("abc") + centred_def},
      {{"midline", "-n0", "f"}, "abc\ndef"},
      {{"midline", "-s2", "f"}, "abc\n" + centred_def},
      {{"midline", "-s5", "f"}, "abc\ndef"},
      // the end of the first input leaves nothing behind for the second
      {{"midline", "f", "f"}, centred("abc") + centred_def + centred("abc") + centred_def},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv[1]);
    const outcome r = run(box, {.argv = c.argv});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

// Opens the FIFO for writing once a reader has it open, writes `text` and
// closes it; gives up after a while, so that a program that never opens the
// FIFO fails the test instead of hanging it.
void feed_fifo(const std::string& path, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int fd = -1;
  while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (fd < 0)
    return;
  if (!text.empty() && write(fd, text.data(), text.size()) < 0)
    std::perror("write to fifo");
  close(fd);
}

TEST(fifo_operand, is_read_to_the_end_its_writer_gives) {
  for (const std::string text : {"hi\n", ""}) {
    SCOPED_TRACE(text);
    sandbox box;
    const std::string fifo = box.path("fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::thread writer(feed_fifo, fifo, text);
    const outcome r = run(box, {.argv = {"midline", "fifo"}, .timeout = std::chrono::seconds(30)});
    writer.join();
    EXPECT_EQ(r.out, text.empty() ? "" : centred("hi"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

} // namespace
} // namespace e2e
