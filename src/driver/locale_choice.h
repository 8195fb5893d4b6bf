// Whether the user's locale names UTF-8 text, for the default of -u.
#pragma once

namespace midline {

// True when the first non-empty of LC_ALL, LC_CTYPE and LANG names the UTF-8
// codeset: "UTF-8" or "utf8" in any case, after the dot of a locale name
// (with any "@modifier" set aside) or standing alone. Only the text of the
// variables counts, so a UTF-8 locale that is not installed counts too.
// Also true when all three are unset or empty; an explicit "C" or "POSIX",
// or another codeset, gives false.
bool locale_names_utf8();

// The same test on one value of such a variable.
bool names_utf8_codeset(const char* value);

} // namespace midline
