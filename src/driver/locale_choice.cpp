#include "driver/locale_choice.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace midline {

namespace {

// Whether [text, text + n) is "UTF-8" or "utf8", in any case.
bool is_utf8_name(const char* text, std::size_t n) {
  return (n == 5 && strncasecmp(text, "UTF-8", 5) == 0) ||
         (n == 4 && strncasecmp(text, "utf8", 4) == 0);
}

} // namespace

bool names_utf8_codeset(const char* value) {
  const char* const modifier = std::strchr(value, '@');
  const char* const end = modifier != nullptr ? modifier : value + std::strlen(value);
  const char* codeset = value;
  for (const char* p = value; p != end; ++p) {
    if (*p == '.')
      codeset = p + 1;
  }
  return is_utf8_name(codeset, static_cast<std::size_t>(end - codeset));
}

bool locale_names_utf8() {
  constexpr const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* name : names) {
    const char* const value = std::getenv(name);
    if (value != nullptr && *value != '\0')
      return names_utf8_codeset(value);
  }
  // No locale at all is how cron, containers and env -i run programs: nobody
  // chose bytes there.
  return true;
}

} // namespace midline
