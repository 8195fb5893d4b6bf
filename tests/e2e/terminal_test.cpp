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
#include <string_view>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string prompt = "\amidline: start typing.\n";

enum class feed { terminal, pipe };

struct session_setup {
  feed through = feed::terminal;
  unsigned short columns = 0;             // the window's width; 0 sets none, as a new terminal has
  bool output_on_terminal = false;        // standard output on the terminal too, not a pipe
  bool controlling = true;                // the terminal is the program's controlling terminal
  std::vector<std::string> environment{}; // added to the tests' own, from which COLUMNS goes
};

// The test's environment without COLUMNS, and `added`.
std::vector<std::string> environment_with(const std::vector<std::string>& added) {
  std::vector<std::string> text;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string_view(*e).substr(0, 8) != "COLUMNS=")
      text.emplace_back(*e);
  text.insert(text.end(), added.begin(), added.end());
  return text;
}

// The program with a pseudo-terminal (or a pipe) on standard input and pipes
// on standard output and standard error.
class terminal_session {
public:
  terminal_session(const sandbox& box, std::vector<std::string> argv, session_setup setup = {})
      : through_(setup.through) {
    int slave = -1;
    if (setup.through == feed::pipe) {
      int in[2];
      if (pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
      slave = in[0];
      master_ = in[1];
    } else {
      winsize window{.ws_row = 24, .ws_col = setup.columns, .ws_xpixel = 0, .ws_ypixel = 0};
      if (openpty(&master_, &slave, nullptr, nullptr, setup.columns > 0 ? &window : nullptr) != 0)
        throw std::runtime_error("openpty failed");
      termios modes{};
      tcgetattr(slave, &modes);
      modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);  // nobody reads the echo
      modes.c_oflag &= ~static_cast<tcflag_t>(OPOST); // output read back as written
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
    std::vector<std::string> env_text = environment_with(setup.environment);
    std::vector<char*> env;
    for (auto& e : env_text)
      env.push_back(e.data());
    env.push_back(nullptr);
    const bool take_terminal = setup.controlling && setup.through == feed::terminal;
    const int out_end = setup.output_on_terminal ? slave : out[1];
    const std::string dir = box.dir().string();
    child_ = fork();
    if (child_ == 0) {
      setsid();
      if ((take_terminal && ioctl(slave, TIOCSCTTY, 0) != 0) || chdir(dir.c_str()) != 0 ||
          dup2(slave, 0) < 0 || dup2(out_end, 1) < 0 || dup2(err[1], 2) < 0)
        _exit(126);
      execve(midline_binary, args.data(), env.data());
      _exit(127);
    }
    close(slave);
    close(out[1]);
    close(err[1]);
    out_fd_ = out[0];
    err_fd_ = err[0];
    if (setup.output_on_terminal) {
      close(out_fd_);
      out_fd_ = fcntl(master_, F_DUPFD_CLOEXEC, 0);
    }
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
  terminal_session session(box, {"midline"}, {.through = feed::pipe});
  session.type("hello\n");
  EXPECT_EQ(session.out_after(centred("hello").size()), centred("hello"));
  session.type("wor");
  session.type("ld\n");
  EXPECT_EQ(session.out_after(2 * centred("hello").size()), centred("hello") + centred("world"));
  session.end_input();
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.err_after(0), "");
}

// A Ctrl-Z ends a pipe for the whole run: a later "-" reads nothing, whether
// the rest came in the same read or is still to come. No message: a pipe is
// never read ahead.
TEST(pipe, ctrl_z_ends_it_for_the_rest_of_the_run) {
  sandbox box;
  for (const bool rest_later : {false, true}) {
    SCOPED_TRACE(rest_later ? "rest later" : "all at once");
    terminal_session session(box, {"midline", "-", "-"}, {.through = feed::pipe});
    session.type("a\n\x1a"
                 "b\n");
    if (!rest_later) {
      session.type("c\n");
      session.end_input();
    }
    // Sent later, the rest never comes: the second "-" must not wait for it.
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.out_after(0), centred("a"));
    EXPECT_EQ(session.err_after(0), "");
  }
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

// -t1: the width of the window the output is shown in.
struct width_case {
  std::string name;
  std::vector<std::string> argv;
  session_setup setup;
  std::string out;
};

void PrintTo(const width_case& c, std::ostream* os) {
  *os << c.name;
}

class terminal_width : public testing::TestWithParam<width_case> {};

TEST_P(terminal_width, decides_the_line_length) {
  sandbox box;
  box.write("f", "hello\n");
  box.write("g", "world\n");
  terminal_session session(box, GetParam().argv, GetParam().setup);
  EXPECT_EQ(session.out_after(GetParam().out.size()), GetParam().out);
  session.end_input();
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.out_after(0), GetParam().out);
  EXPECT_EQ(session.err_after(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    sources, terminal_width,
    testing::Values(width_case{"controlling_terminal",
                               {"midline", "-t1", "f"},
                               {.columns = 100},
                               centred("hello", 100)},
                    width_case{
                        "not_without_t1", {"midline", "f"}, {.columns = 100}, centred("hello")},
                    width_case{"after_t0_the_l_width",
                               {"midline", "-t1", "-l40", "-t0", "f"},
                               {.columns = 100},
                               centred("hello", 40)},
                    width_case{"columns_wins",
                               {"midline", "-t1", "f"},
                               {.columns = 100, .environment = {"COLUMNS=90"}},
                               centred("hello", 90)},
                    width_case{"standard_output_without_controlling_terminal",
                               {"midline", "-t1", "f"},
                               {.columns = 100, .output_on_terminal = true, .controlling = false},
                               centred("hello", 100)},
                    width_case{"zero_columns_fall_through",
                               {"midline", "-t1", "-l50", "f"},
                               {.columns = 0},
                               centred("hello", 50)},
                    width_case{"found_for_each_input",
                               {"midline", "f", "-t1", "g"},
                               {.columns = 100},
                               centred("hello") + centred("world", 100)}),
    [](const auto& info) { return info.param.name; });

// No terminal at all: COLUMNS alone, when it is a number from 1 to 32767
// written in digits only; otherwise the -l width.
TEST(terminal_width_without_terminal, takes_columns_when_it_is_a_plain_number) {
  sandbox box;
  box.write("f", "hello\n");
  const struct {
    const char* columns; // nullptr: unset
    int width;
  } cases[] = {{"90", 90},
               {"090", 90},
               {"32767", 32767},
               {nullptr, 40},
               {"", 40},
               {"0", 40},
               {"abc", 40},
               {"-5", 40},
               {"+90", 40},
               {"32768", 40},
               {"80x", 40},
               {" 90", 40},
               {"99999999999999999999", 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns != nullptr ? c.columns : "unset");
    std::vector<std::string> argv{"env", "-u", "COLUMNS"};
    if (c.columns != nullptr)
      argv.push_back(std::string("COLUMNS=") + c.columns);
    argv.insert(argv.end(), {midline_binary, "-l40", "-t1", "f"});
    const outcome r = run(box, {.program = "/usr/bin/env", .argv = argv});
    EXPECT_EQ(r.out, centred("hello", c.width));
    EXPECT_EQ(r.status, 0);
  }
}

TEST(terminal_width_without_terminal, is_read_only_while_t1_is_on) {
  sandbox box;
  box.write("a", "hello\n");
  const outcome r =
      run(box, {.program = "/usr/bin/env",
                .argv = {"env", "COLUMNS=100", midline_binary, "a", "-t1", "a", "-t", "a"}});
  EXPECT_EQ(r.out, centred("hello") + centred("hello", 100) + centred("hello"));
  EXPECT_EQ(r.status, 0);
}

TEST(terminal_width_without_terminal, takes_no_other_values) {
  sandbox box;
  for (const char* arg : {"-t2", "-t01"}) {
    const outcome r = run(box, {.argv = {"midline", arg}});
    EXPECT_EQ(r.err, std::string("midline: option error: ") + arg + "\nmidline: not performed.\n");
    EXPECT_EQ(r.status, 254);
  }
}

} // namespace
} // namespace e2e
