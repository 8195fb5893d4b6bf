// Standard input fed as it goes, by a person at a terminal or by another
// program through a pipe: the prompt before each read of a terminal, and each
// centred line written before the next read waits. The terminal is a
// pseudo-terminal made here, so this runs without any terminal of its own.
#include "harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string prompt = "\amidline: start typing.\n";

// The program with a pseudo-terminal on standard input and pipes on standard
// output and standard error.
class terminal_session {
public:
  enum class feed { terminal, pipe };

  terminal_session(const sandbox& box, std::vector<std::string> argv, feed through = feed::terminal)
      : through_(through) {
    int slave = -1;
    if (through == feed::pipe) {
      int in[2];
      if (pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
      slave = in[0];
      master_ = in[1];
    } else {
      if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
      termios modes{};
      tcgetattr(slave, &modes);
      modes.c_lflag &= ~static_cast<tcflag_t>(ECHO); // nobody reads the echo
      tcsetattr(slave, TCSANOW, &modes);
      end_of_input_ = static_cast<char>(modes.c_cc[VEOF]);
      fcntl(master_, F_SETFD, FD_CLOEXEC);
      fcntl(slave, F_SETFD, FD_CLOEXEC);
    }
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");

    std::vector<char*> args;
    for (auto& a : argv)
      args.push_back(a.data());
    args.push_back(nullptr);
    const std::string dir = box.dir().string();
    child_ = fork();
    if (child_ == 0) {
      setsid();
      if (chdir(dir.c_str()) != 0 || dup2(slave, 0) < 0 || dup2(out[1], 1) < 0 ||
          dup2(err[1], 2) < 0)
        _exit(126);
      execve(midline_binary, args.data(), environ);
      _exit(127);
    }
    close(slave);
    close(out[1]);
    close(err[1]);
    out_fd_ = out[0];
    err_fd_ = err[0];
  }
  terminal_session(const terminal_session&) = delete;
  terminal_session& operator=(const terminal_session&) = delete;

  ~terminal_session() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(master_);
    close(out_fd_);
    close(err_fd_);
  }

  void type(const std::string& text) const {
    if (write(master_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      throw std::runtime_error("typing failed");
  }

  // A read that yields nothing: the end of the input, as typed; a pipe is
  // closed.
  void end_input() {
    if (through_ == feed::terminal) {
      type(std::string(1, end_of_input_));
      return;
    }
    close(master_);
    master_ = -1;
  }

  // Standard output (error) so far, once it holds `size` bytes or the wait is over.
  const std::string& out_after(std::size_t size) { return collect(out_fd_, out_, size); }
  const std::string& err_after(std::size_t size) { return collect(err_fd_, err_, size); }

  // The exit status, once the program has ended and closed its output.
  int finish() {
    collect(out_fd_, out_, npos);
    collect(err_fd_, err_, npos);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + wait_limit;
    while (waitpid(child_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline)
        return -1;
      usleep(2000);
    }
    child_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

private:
  static constexpr std::size_t npos = std::string::npos;
  static constexpr auto wait_limit = 20s;

  // Reads from `fd` into `text` until it holds `size` bytes, the pipe ends or
  // the wait is over.
  static const std::string& collect(int fd, std::string& text, std::size_t size) {
    const auto deadline = std::chrono::steady_clock::now() + wait_limit;
    while (text.size() < size) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        break;
      pollfd p{fd, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR)
        continue;
      if (ready <= 0)
        break;
      char chunk[4096];
      const ssize_t n = read(fd, chunk, sizeof chunk);
      if (n <= 0)
        break;
      text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
  }

  feed through_;
  int master_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  pid_t child_ = -1;
  char end_of_input_ = 4;
  std::string out_;
  std::string err_;
};

TEST(terminal, prompts_before_each_read_and_writes_each_line_at_once) {
  sandbox box;
  terminal_session session(box, {"midline", "-", "-"});
  // Nothing typed yet: the prompt must already be there.
  EXPECT_EQ(session.err_after(prompt.size()), prompt);
  session.type("hello\n");
  // Before the end of the input: each line is written before the next read.
  EXPECT_EQ(session.out_after(centred("hello").size()), centred("hello"));
  session.end_input();
  EXPECT_EQ(session.err_after(2 * prompt.size()), prompt + prompt);
  session.type("world\n");
  EXPECT_EQ(session.out_after(2 * centred("hello").size()), centred("hello") + centred("world"));
  session.end_input();
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.err_after(0), prompt + prompt);
  EXPECT_EQ(session.out_after(0), centred("hello") + centred("world"));
}

TEST(terminal, prompts_only_for_standard_input_with_the_program_name) {
  sandbox box;
  box.write("a", "one\n");
  terminal_session session(box, {"bin/centre", "a", "-l70"});
  const std::string named_prompt = "\acentre: start typing.\n";
  EXPECT_EQ(session.out_after(centred("one").size()), centred("one"));
  EXPECT_EQ(session.err_after(named_prompt.size()), named_prompt);
  session.type("two\n");
  EXPECT_EQ(session.out_after(centred("one").size() + centred("two", 70).size()),
            centred("one") + centred("two", 70));
  session.end_input();
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.err_after(0), named_prompt);
}

TEST(pipe, each_line_is_written_before_the_next_read_waits) {
  sandbox box;
  terminal_session session(box, {"midline"}, terminal_session::feed::pipe);
  session.type("hello\n");
  EXPECT_EQ(session.out_after(centred("hello").size()), centred("hello"));
  session.type("wor");
  session.type("ld\n");
  EXPECT_EQ(session.out_after(2 * centred("hello").size()), centred("hello") + centred("world"));
  session.end_input();
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.err_after(0), "");
}

// The operand passes the read test of the check pass, and is gone when the
// run pass comes to it after standard input.
TEST(terminal, operand_that_fails_to_open_after_the_check_is_reported) {
  sandbox box;
  box.write("f", "one\n");
  terminal_session session(box, {"midline", "-", "f"});
  EXPECT_EQ(session.err_after(prompt.size()), prompt);
  std::filesystem::remove(box.path("f"));
  session.end_input();
  EXPECT_EQ(session.finish(), 1);
  EXPECT_EQ(session.err_after(0), prompt + "midline: can't read f: No such file or directory\n");
  EXPECT_EQ(session.out_after(0), "");
}

} // namespace
} // namespace e2e
