// Which text mode the program reads in: chosen by the locale's variables or
// by -u, input by input.
#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {
namespace {

// The é is two bytes, reported as \303 and \251 when the file is read as bytes.
const std::string accented = "café\n";
// Read as UTF-8, café is four columns. Read as bytes, the two bytes of é are dropped with a
// warning each, which leaves three columns and one more blank of lead.
const std::string as_utf8 = std::string(30, ' ') + accented;
const std::string as_bytes = std::string(31, ' ') + "caf\n";
const std::string byte_warnings =
    "midline: \"\\303\" char ignored.\nmidline: \"\\251\" char ignored.\n";

// The environment entries are given to the run, and the options go before the input f. utf8 picks
// which expected output and warnings apply.
struct mode_case {
  const char* name;
  std::vector<std::string> environment;
  std::vector<std::string> options;
  bool utf8;
};

void PrintTo(const mode_case& c, std::ostream* os) {
  *os << c.name;
}

class text_mode_table : public testing::TestWithParam<mode_case> {};

TEST_P(text_mode_table, reads_utf8_or_bytes) {
  const mode_case& c = GetParam();
  sandbox box;
  box.write("f", accented);
  std::vector<std::string> argv{"midline"};
  argv.insert(argv.end(), c.options.begin(), c.options.end());
  argv.push_back("f");
  const outcome r = run(box, {.argv = argv, .environment = c.environment});
  EXPECT_EQ(r.out, c.utf8 ? as_utf8 : as_bytes);
  EXPECT_EQ(r.err, c.utf8 ? "" : byte_warnings);
  EXPECT_EQ(r.status, 0);
}

// The table checks that LC_ALL beats LC_CTYPE and LC_CTYPE beats LANG, and that an empty variable
// is passed over. A name whose codeset is UTF-8 counts even when it is not installed, and another
// codeset reads bytes. -u1 or -u0 overrides the locale until a bare -u returns to it.
INSTANTIATE_TEST_SUITE_P(
    locale_and_u, text_mode_table,
    testing::Values(
        mode_case{"c_locale", {}, {}, false},
        mode_case{"no_locale_reads_utf8", {"LC_ALL"}, {}, true},
        mode_case{"empty_variables_read_utf8", {"LC_ALL=", "LC_CTYPE=", "LANG="}, {}, true},
        mode_case{"lang_c_with_empty_ctype", {"LC_ALL", "LC_CTYPE=", "LANG=C"}, {}, false},
        mode_case{"u0_without_a_locale", {"LC_ALL"}, {"-u0"}, false},
        mode_case{"lang_utf8", {"LC_ALL", "LANG=C.UTF-8"}, {}, true},
        mode_case{"lc_all_wins_over_lang", {"LC_ALL=C", "LANG=C.UTF-8"}, {}, false},
        mode_case{"empty_lc_all_is_passed_over", {"LC_ALL=", "LC_CTYPE=UTF-8", "LANG=C"}, {}, true},
        mode_case{"named_but_not_installed", {"LC_ALL=xx_YY.utf8@euro"}, {}, true},
        mode_case{"other_codeset", {"LC_ALL=en_US.ISO-8859-1"}, {}, false},
        mode_case{"u1_in_the_c_locale", {}, {"-u1"}, true},
        mode_case{"u0_in_a_utf8_locale", {"LC_ALL=C.UTF-8"}, {"-u0"}, false},
        mode_case{"bare_u_back_to_the_locale", {"LC_ALL=C.UTF-8"}, {"-u0", "-u"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each -u holds from that point on: f is read as bytes, then as UTF-8, then as bytes again, and
// only the byte reads warn.
TEST(text_mode, applies_to_the_inputs_after_it) {
  sandbox box;
  box.write("f", accented);
  const outcome r = run(box, {.argv = {"midline", "f", "-u1", "f", "-u0", "f"}});
  EXPECT_EQ(r.out, as_bytes + as_utf8 + as_bytes);
  EXPECT_EQ(r.err, byte_warnings + byte_warnings);
  EXPECT_EQ(r.status, 0);
}

// A bad value stops the run before any input is read, so standard output stays empty and the
// status is 254.
TEST(text_mode, bad_values_are_option_errors) {
  sandbox box;
  box.write("f", accented);
  for (const char* option : {"-u2", "-a0", "-e01", "-g2"}) {
    SCOPED_TRACE(option);
    const outcome r = run(box, {.argv = {"midline", option, "f"}});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              std::string("midline: option error: ") + option + "\nmidline: not performed.\n");
    EXPECT_EQ(r.status, 254);
  }
}

} // namespace
} // namespace e2e
