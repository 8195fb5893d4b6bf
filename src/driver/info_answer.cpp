/*
 * Answers -h, --help and --version by writing the usage or the version line to standard output and
 * then ending the process, so no part of the run follows. A failed write ends it instead with
 * exit_write_error and a message on standard error that names the program.
 */
#include "driver/info_answer.h"

#include "driver/exit_status.h"
#include "driver/version.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace midline {

namespace {

// The statuses named here must match exit_status.h: 254 is the low 8 bits of exit_not_performed,
// which is -2.
constexpr const char* usage_text =
    "usage: midline [option | file | -] ...\n"
    "Centre lines of text within a line length; lines outside the range are copied.\n"
    "\n"
    "  -lN  --width=N       centre within a line length of N columns (default 65)\n"
    "  -iN  --margin=N      write a margin of N blanks before every centred line\n"
    "                       (default 0)\n"
    "  -ii  --margin=text   take the margin from the leading blanks of the next line\n"
    "                       centred\n"
    "  -sN  --start=N       start centring at line N of each input (default 1)\n"
    "  -nN  --count=N       centre at most N lines of each input; -n, --count=all:\n"
    "                       no limit (default)\n"
    "  -t1  --terminal      centre within the terminal's width: COLUMNS, else the\n"
    "                       terminal's own; -t0, -t, --no-terminal: within the\n"
    "                       line length (default)\n"
    "  -u1  --utf8          read UTF-8 text; -u0, --bytes: bytes; -u, --locale: as\n"
    "                       LC_ALL, LC_CTYPE or LANG say (default)\n"
    "  -a2  --wide-ambiguous\n"
    "                       count East Asian Ambiguous characters 2 columns wide;\n"
    "                       -a1, -a, --narrow-ambiguous: 1 column (default)\n"
    "  -e1  --escapes       keep colour escapes and OSC 8 links, 0 columns wide;\n"
    "                       -e0, -e, --no-escapes: drop them (default)\n"
    "  -g1  --clusters      measure grapheme clusters; -g0, -g, --no-clusters: code\n"
    "                       points (default)\n"
    "  -b1  --blocks=paragraph\n"
    "                       centre blocks between blank lines as one, keeping their\n"
    "                       shape; -b2, --blocks=range: the whole range as one\n"
    "                       block; -b0, -b, --blocks=none: each line alone (default)\n"
    "  -r1  --align=right   end the text at the line length; -r0, -r,\n"
    "                       --align=centre or --align=center: centre it (default)\n"
    "  -q1  --quiet         quiet: no warnings, only errors; -q0, -q, --no-quiet:\n"
    "                       warnings (default)\n"
    "  -x...                ignored\n"
    "  -h   --help          show this help and exit\n"
    "       --version       show the version and exit\n"
    "  --                   end the options: every argument after it is a file\n"
    "  -                    standard input, also read when no file follows the last\n"
    "                       option\n"
    "\n"
    "Each option applies to the inputs after it. A short option takes its number\n"
    "right after the letter and restores its default without it; a long option's\n"
    "value follows \"=\" or comes as the next argument. Exit status: 0 done; 1 an\n"
    "input could not be found or read, or writing failed; 254 an option error,\n"
    "nothing done. See the manual page: man midline\n";

} // namespace

// Never returns, since each path ends in std::exit. Any request other than help, none included,
// prints the version.
void answer_info_request(info_request request, const char* program_name) {
  // fputs rather than printf, so that no % in the text is read as a conversion.
  if (request == info_request::help)
    std::fputs(usage_text, stdout);
  else
    std::printf("midline %s\n", version);
  // Flushing before exit is what brings a write error to light, such as a closed or full standard
  // output. ferror also catches a failure from an earlier buffered write.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "%s: write error: %s\n", program_name, std::strerror(errno));
    // exit_write_error has the same value, 1, as exit_input_failure, so the status alone does not
    // tell the two apart.
    std::exit(exit_write_error);
  }
  // Reached only when the whole answer reached standard output.
  std::exit(exit_success);
}

} // namespace midline
