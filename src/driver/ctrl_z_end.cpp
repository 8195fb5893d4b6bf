/*
 * Looks past a Ctrl-Z that ended an input. A regular file is scanned after the Ctrl-Z with pread,
 * which leaves the file offset where it was. A stream that is neither a file nor a terminal is
 * judged to give nothing more.
 */
#include "driver/ctrl_z_end.h"

#include "engine/columns/column_model.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace midline {

namespace {

bool is_regular_file(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// True when a byte other than Ctrl-Z stands in the file `fd` from `offset` on.
bool holds_more_than_ctrl_z(int fd, off_t offset) {
  unsigned char chunk[4096];
  for (;;) {
    const ssize_t n = pread(fd, chunk, sizeof chunk, offset);
    if (n < 0 && errno == EINTR)
      continue;
    // An end of file or a read error both count as nothing more than Ctrl-Z.
    if (n <= 0)
      return false;
    if (std::any_of(chunk, chunk + n, [](unsigned char c) { return c != ctrl_z; }))
      return true;
    offset += n;
  }
}

} // namespace

bool ctrl_z_hides_text(const input_stream& in) {
  if (in.ctrl_z_back == no_ctrl_z || !is_regular_file(in.fd))
    return false;
  const off_t read_to = lseek(in.fd, 0, SEEK_CUR);
  if (read_to < 0)
    return false;
  // lseek with SEEK_CUR only reports the offset. With 100 bytes read and ctrl_z_back 3, the scan
  // starts at 98.
  const off_t after_ctrl_z = read_to - static_cast<off_t>(in.ctrl_z_back) + 1;
  return holds_more_than_ctrl_z(in.fd, after_ctrl_z);
}

bool ctrl_z_ends_for_good(const input_stream& in) {
  return in.ctrl_z_back != no_ctrl_z && !is_regular_file(in.fd) && isatty(in.fd) == 0;
}

} // namespace midline
