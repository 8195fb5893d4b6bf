// Runs the program named by its first argument with an empty argument vector
// (argument count 0), which execve allows.
#include <cstdio>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: exec_empty_argv PROGRAM\n", stderr);
    return 2;
  }
  char* no_args[] = {nullptr};
  execve(argv[1], no_args, environ);
  std::perror("execve");
  return 127;
}
