/*
 * Runs the program under test as a child process and captures its output byte for byte. Standard
 * input comes from an unnamed temporary file, a pre-filled pipe or /dev/null; standard output and
 * error go to unnamed files that are rewound and read back once the child has ended. run builds
 * every stream, argument vector and environment before fork, so the child only rearranges
 * descriptors and calls execve. A sandbox is a mkdtemp directory whose permissions are restored
 * before it is removed recursively.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

namespace {

// Gives back every directory below `dir` its search permission, so that it can
// be removed even when a test took it away.
void make_removable(const fs::path& dir) {
  // Restored before listing, because a directory without read and search permission cannot be
  // iterated. Errors are ignored, so cleanup goes on with whatever can be removed.
  chmod(dir.c_str(), 0755);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    // Symlinks are skipped so recursion and chmod stay inside the sandbox.
    if (entry.is_directory(ec) && !entry.is_symlink(ec))
      make_removable(entry.path());
  }
}

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    // A zero or failed write throws instead of looping forever or dropping bytes silently.
    if (n <= 0)
      throw std::runtime_error("write failed");
    done += static_cast<std::size_t>(n);
  }
}

std::string read_all(int fd) {
  std::string result;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
      continue;
    // Zero means end of file. Any error other than EINTR also ends the loop with the bytes read so
    // far, including EAGAIN on an empty nonblocking pipe.
    if (n <= 0)
      return result;
    result.append(chunk, static_cast<std::size_t>(n));
  }
}

// An unnamed temporary file, open for reading and writing.
int anonymous_file(const std::string& bytes = {}) {
  std::FILE* f = std::tmpfile();
  if (f == nullptr)
    throw std::runtime_error("tmpfile failed");
  // The duplicate has close-on-exec set and keeps the unnamed file alive after the FILE is closed.
  const int fd = fcntl(fileno(f), F_DUPFD_CLOEXEC, 0);
  std::fclose(f);
  write_all(fd, bytes);
  // Rewound so the child reads from the first byte.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

int open_stdin(const standard_input& in, int& pipe_reader) {
  switch (in.from) {
  case standard_input::source::file:
    return anonymous_file(in.bytes);
  case standard_input::source::pipe: {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    // Written at once, so it must fit the pipe; what is left is read back after.
    if (in.bytes.size() > 65536)
      throw std::runtime_error("standard input too large for a pipe");
    // Written before the child exists, with no reader draining it, so oversized input would block
    // here.
    write_all(ends[1], in.bytes);
    close(ends[1]);
    // A second read end stays with the parent so that, after the child ends, whatever it left
    // unread can be drained into stdin_left.
    pipe_reader = fcntl(ends[0], F_DUPFD_CLOEXEC, 0);
    return ends[0];
  }
  case standard_input::source::null_device:
    break;
  }
  // null_device breaks out of the switch and lands here.
  return open("/dev/null", O_RDONLY | O_CLOEXEC);
}

int open_stdout(const invocation& call) {
  if (call.stdout_path.empty())
    return anonymous_file();
  return open(call.stdout_path.c_str(), O_WRONLY | O_CLOEXEC);
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& t : texts)
    result.push_back(t.data());
  result.push_back(nullptr);
  return result;
}

// Waits for the child; kills it when the time is up.
int wait_for(pid_t child, std::chrono::seconds timeout, bool& timed_out) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  // Polls every 2 ms. When the deadline passes, the child is killed and then reaped with a
  // blocking wait.
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      timed_out = true;
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A child killed by SIGKILL (9) gives 1009, which cannot clash with an exit status from 0 to
  // 255.
  if (WIFSIGNALED(status))
    return 1000 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

std::string read_back(int fd) {
  lseek(fd, 0, SEEK_SET);
  std::string bytes = read_all(fd);
  close(fd);
  return bytes;
}

} // namespace

sandbox::sandbox() {
  // mkdtemp replaces the XXXXXX in place in the string's buffer.
  std::string pattern = (fs::temp_directory_path() / "midline-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  // Reachable by an unprivileged user too.
  chmod(dir_.c_str(), 0755);
}

sandbox::~sandbox() {
  make_removable(dir_);
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void sandbox::write(const std::string& name, const std::string& bytes, mode_t mode) const {
  const fs::path p = path(name);
  {
    std::ofstream file(p, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  chmod(p.c_str(), mode);
}

void sandbox::make_dir(const std::string& name, mode_t mode) const {
  fs::create_directory(path(name));
  chmod(path(name).c_str(), mode);
}

// This process's environment with the locale pinned to byte mode, then
// `changes` applied.
std::vector<std::string> child_environment(const std::vector<std::string>& changes) {
  std::vector<std::string> result;
  for (char** p = environ; *p != nullptr; ++p)
    result.emplace_back(*p);
  const auto apply = [&result](const std::string& change) {
    // A change without '=' is all name, so "LANG" only removes. Matching on name plus '=' means
    // unsetting LANG leaves LANGUAGE alone.
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(result, [&name](const std::string& entry) {
      return entry.compare(0, name.size() + 1, name + "=") == 0;
    });
    if (change.find('=') != std::string::npos)
      result.push_back(change);
  };
  // The pins come first so that a test's own changes, such as LC_ALL=C.UTF-8, override them.
  for (const char* pin : {"LC_ALL=C", "LC_CTYPE", "LANG"})
    apply(pin);
  for (const std::string& change : changes)
    apply(change);
  return result;
}

outcome run(const sandbox& box, const invocation& call) {
  outcome result;
  int pipe_reader = -1;
  const int in = open_stdin(call.in, pipe_reader);
  const int out = open_stdout(call);
  const int err = anonymous_file();
  if (in < 0 || out < 0)
    throw std::runtime_error("cannot open the standard streams");

  // Everything the child needs is made before the fork.
  std::vector<std::string> argv_text = call.argv;
  // These pointers point into argv_text and environment_text, which must stay alive until execve.
  std::vector<char*> argv = pointers(argv_text);
  std::vector<std::string> environment_text = child_environment(call.environment);
  std::vector<char*> environment = pointers(environment_text);
  const std::string dir = box.dir().string();
  const pid_t child = fork();
  if (child == 0) {
    // A session of its own, without a controlling terminal: the program sees
    // no terminal unless a test gives it one.
    setsid();
    // Status 126 marks a setup failure and 127 a failed exec.
    if (chdir(dir.c_str()) != 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
      _exit(126);
    execve(call.program.c_str(), argv.data(), environment.data());
    _exit(127);
  }
  // The parent's copy is closed. For a pipe, the parent keeps pipe_reader instead.
  close(in);
  result.status = wait_for(child, call.timeout, result.timed_out);
  // Output sent to a named path, such as /dev/full, is not captured.
  if (call.stdout_path.empty())
    result.out = read_back(out);
  else
    close(out);
  result.err = read_back(err);
  if (pipe_reader >= 0) {
    // Made nonblocking so the drain ends at an empty pipe instead of waiting.
    fcntl(pipe_reader, F_SETFL, O_NONBLOCK);
    result.stdin_left = read_all(pipe_reader);
    close(pipe_reader);
  }
  EXPECT_FALSE(result.timed_out) << call.program << " did not end within the time limit";
  return result;
}

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string centred(const std::string& text, int width) {
  const int size = static_cast<int>(text.size());
  // The width counts bytes. For example, "hi" in 65 gets (65 - 2) / 2 = 31 blanks, and text wider
  // than the width gets none.
  const int pad = width >= size ? (width - size) / 2 : 0;
  return std::string(static_cast<std::size_t>(pad), ' ') + text + "\n";
}

} // namespace e2e
