// A file that shrinks while midline reads it: what is gone is the end of the
// input, and nothing read before it is lost or garbled.
#include "harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {
namespace {

// Runs midline on `file` with its standard output a pipe, and calls
// `while_stopped` once the pipe is full and midline waits on it; then reads
// the pipe to its end. Returns the exit status, or 1000 plus a signal.
int run_stopped_on_a_full_pipe(const sandbox& box, const std::string& file,
                               const std::function<void()>& while_stopped, std::string& out) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  const std::string err_path = box.path("stderr").string();
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(ends[1], STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    const char* argv[] = {"midline", file.c_str(), nullptr};
    const char* envp[] = {"LC_ALL=C", nullptr};
    execve(midline_binary, const_cast<char* const*>(argv), const_cast<char* const*>(envp));
    _exit(127);
  }
  close(ends[1]);
  // A pipe holds 64 KiB: the output of a few MB fills it long before this.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  while_stopped();
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

TEST(shrinking_input, ends_where_the_file_now_ends_with_what_was_read_intact) {
  sandbox box;
  std::string text;
  std::string centred_text;
  for (int i = 0; i < 300000; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "line %06d", i);
    text += std::string(line) + "\n";
    centred_text += centred(line);
  }
  box.write("big", text);
  constexpr off_t left = 100000;
  std::string out;
  const int status = run_stopped_on_a_full_pipe(
      box, box.path("big").string(), [&] { ASSERT_EQ(truncate(box.path("big").c_str(), left), 0); },
      out);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(box.path("stderr")), "");
  // What was read before the file shrank is written, centred; nothing after.
  ASSERT_LT(out.size(), centred_text.size());
  const std::size_t whole_lines = out.rfind('\n') + 1;
  EXPECT_EQ(out.substr(0, whole_lines), centred_text.substr(0, whole_lines));
  const std::size_t line_bytes = text.find('\n') + 1;
  EXPECT_GE(whole_lines, centred(text.substr(0, line_bytes - 1)).size() * (left / line_bytes));
}

} // namespace
} // namespace e2e
