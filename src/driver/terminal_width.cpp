#include "driver/terminal_width.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace midline {

namespace {

constexpr long widest = 32767;

// COLUMNS as the user stated it: decimal digits only, 1 to 32767.
std::int16_t width_from_environment() {
  const char* const text = std::getenv("COLUMNS");
  if (text == nullptr || *text == '\0')
    return 0;
  long value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9')
      return 0;
    value = value * 10 + (*p - '0');
    if (value > widest)
      return 0;
  }
  return static_cast<std::int16_t>(value);
}

// The column count of the terminal open on `fd`; 0 when it is none, or
// reports none that fits.
std::int16_t width_of_terminal(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_col > widest)
    return 0;
  return static_cast<std::int16_t>(size.ws_col);
}

// The controlling terminal, so that output piped to a pager or taken by $(...)
// still fits the window it was typed in.
std::int16_t width_of_controlling_terminal() {
  const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  const std::int16_t width = width_of_terminal(fd);
  close(fd);
  return width;
}

} // namespace

std::int16_t terminal_width() {
  if (const std::int16_t width = width_from_environment(); width > 0)
    return width;
  if (isatty(STDOUT_FILENO) != 0)
    if (const std::int16_t width = width_of_terminal(STDOUT_FILENO); width > 0)
      return width;
  return width_of_controlling_terminal();
}

} // namespace midline
