#include "driver/info_answer.h"

#include "driver/exit_status.h"
#include "driver/version.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace midline {

namespace {

constexpr const char* usage_text =
    "usage: midline [option | file | -] ...\n"
    "Centre lines of text within a line length; lines outside the range are copied.\n"
    "\n"
    "  -lN        centre within a line length of N columns (default 65)\n"
    "  -iN        write a margin of N blanks before every centred line (default 0)\n"
    "  -ii        take the margin from the leading blanks of the next line centred\n"
    "  -sN        start centring at line N of each input (default 1)\n"
    "  -nN        centre at most N lines of each input (default: no limit)\n"
    "  -t1        centre within the terminal's width: COLUMNS, else the terminal's\n"
    "             own; -t0 or -t: within the -l width (default)\n"
    "  -u1        read UTF-8 text; -u0: bytes; -u: as LC_ALL, LC_CTYPE or LANG say\n"
    "  -a2        count East Asian Ambiguous characters 2 columns wide (default 1)\n"
    "  -e1        keep colour escapes and OSC 8 links, 0 columns wide (default off)\n"
    "  -g1        measure grapheme clusters, not code points (default off)\n"
    "  -b1        centre blocks between blank lines as one, keeping their shape;\n"
    "             -b2: the whole range as one block; -b0 or -b: each line alone\n"
    "  -q1        quiet: no warnings, only errors; -q0 or -q: warnings (default)\n"
    "  -x...      ignored\n"
    "  -          standard input, also read when no file follows the last option\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Each option applies to the inputs after it; without its number it restores\n"
    "its default. Exit status: 0 done; 1 an input could not be found or read, or\n"
    "writing failed; 254 an option error, nothing done. See the manual page:\n"
    "man midline\n";

} // namespace

void answer_info_request(info_request request, const char* program_name) {
  if (request == info_request::help)
    std::fputs(usage_text, stdout);
  else
    std::printf("midline %s\n", version);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "%s: write error: %s\n", program_name, std::strerror(errno));
    std::exit(exit_write_error);
  }
  std::exit(exit_success);
}

} // namespace midline
