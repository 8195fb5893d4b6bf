/*
 * Tests how the driver decides whether text is UTF-8 from locale names. names_utf8_codeset looks
 * at the codeset after the dot, or at a name that is a codeset alone, in any letter case, with or
 * without the hyphen. locale_names_utf8 reads LC_ALL, LC_CTYPE and LANG from the process
 * environment.
 */
#include "driver/locale_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace midline {
namespace {

TEST(locale_choice, names_utf8_by_the_codeset_alone) {
  struct named {
    const char* value;
    bool utf8;
  };
  // Only the whole codeset counts: "UTF-8x" and "xx.utf8x" do not, nor does UTF-16. A modifier
  // after @ is passed over, and a name with no dot that is no codeset is not UTF-8.
  const named values[] = {
      {"C.UTF-8", true},
      {"en_US.UTF-8", true},
      {"de_DE.utf8", true},
      {"sr_RS.UTF-8@latin", true},
      {"ja_JP.Utf-8", true},
      {"UTF-8", true},
      {"utf8", true},
      {"C", false},
      {"POSIX", false},
      {"en_US", false},
      {"en_US.ISO-8859-1", false},
      {"ja_JP.eucJP", false},
      {"en_US.UTF-16", false},
      {"UTF-8x", false},
      {"xx.utf8x", false},
      {"de_DE@euro", false},
      {"", false},
  };
  for (const named& n : values)
    EXPECT_EQ(names_utf8_codeset(n.value), n.utf8) << n.value;
}

// The first of LC_ALL, LC_CTYPE, LANG that is set and not empty decides;
// with none, UTF-8.
TEST(locale_choice, takes_the_first_variable_set) {
  struct environment {
    const char* all;
    const char* ctype;
    const char* lang;
    bool utf8;
  };
  // The third case shows that an empty LC_ALL is skipped like an unset one. The last shows the
  // name alone decides, whether or not that locale exists.
  const environment cases[] = {
      {nullptr, nullptr, nullptr, true},       {"", "", "", true},
      {"", nullptr, "POSIX", false},           {nullptr, nullptr, "C.UTF-8", true},
      {"C", nullptr, "C.UTF-8", false},        {"", "en_US.UTF-8", "C", true},
      {nullptr, "", "de_DE.utf8", true},       {"POSIX", "C.UTF-8", "C.UTF-8", false},
      {"xx_YY.UTF-8", nullptr, nullptr, true}, // named, whether installed or not
  };
  for (const environment& e : cases) {
    // A null value unsets the variable. Each case sets or unsets all three, so nothing carries
    // over from the case before.
    const auto put = [](const char* name, const char* value) {
      if (value == nullptr)
        unsetenv(name);
      else
        setenv(name, value, 1);
    };
    put("LC_ALL", e.all);
    put("LC_CTYPE", e.ctype);
    put("LANG", e.lang);
    EXPECT_EQ(locale_names_utf8(), e.utf8)
        << (e.all ? e.all : "-") << " " << (e.ctype ? e.ctype : "-") << " "
        << (e.lang ? e.lang : "-");
  }
}

} // namespace
} // namespace midline
