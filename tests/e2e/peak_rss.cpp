// Runs a program and writes the peak resident set of its process, in KiB, to
// a file: peak_rss FILE PROGRAM ARG... The program starts from this small
// process, so that the figure is the program's own and not that of whoever
// started it.
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3)
    return 125;
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child)
    return 125;
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr)
    return 125;
  std::fprintf(out, "%ld\n", usage.ru_maxrss);
  std::fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 126;
}
