// Runs the built program as a separate process in a fresh directory and
// captures everything it does, byte for byte.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

inline constexpr const char* midline_binary = MIDLINE_BINARY;

// A fresh temporary directory, removed with everything in it at the end.
class sandbox {
public:
  sandbox();
  sandbox(const sandbox&) = delete;
  sandbox& operator=(const sandbox&) = delete;
  ~sandbox();

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path path(const std::string& name) const { return dir_ / name; }
  void write(const std::string& name, const std::string& bytes, mode_t mode = 0644) const;
  void make_dir(const std::string& name, mode_t mode = 0755) const;

private:
  std::filesystem::path dir_;
};

struct standard_input {
  enum class source { null_device, file, pipe };
  source from = source::null_device;
  std::string bytes{}; // what a file or a pipe holds
};

inline standard_input stdin_file(std::string bytes) {
  return {standard_input::source::file, std::move(bytes)};
}

inline standard_input stdin_pipe(std::string bytes) {
  return {standard_input::source::pipe, std::move(bytes)};
}

struct invocation {
  std::string program = midline_binary; // the file executed
  std::vector<std::string> argv{};      // argument 0 included
  standard_input in{};
  std::string stdout_path{}; // where standard output goes; empty: captured
  std::chrono::seconds timeout{60};
  // Changes to the environment: "NAME=value" sets, "NAME" unsets. Before
  // them the locale is pinned to byte mode: LC_ALL=C, LC_CTYPE and LANG unset.
  std::vector<std::string> environment{};
};

struct outcome {
  std::string out;        // captured standard output
  std::string err;        // captured standard error
  int status = -1;        // exit status, or 1000 plus the signal that ended the process
  bool timed_out = false; // killed after the time limit
  std::string stdin_left; // what a pipe on standard input still held at the end
};

// Runs `call` with `box` as its working directory.
outcome run(const sandbox& box, const invocation& call);

// Reads a whole file.
std::string read_file(const std::filesystem::path& path);

// `text` (no leading blanks, no tabs) centred within `width` columns, with LF.
std::string centred(const std::string& text, int width = 65);

} // namespace e2e
