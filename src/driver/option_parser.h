// The option grammar: what one option argument sets, and the arguments that
// ask for help or the version instead of a run.
#pragma once

#include "engine/settings.h"

namespace midline {

// True for an argument that begins with "-" and has at least one more character.
bool is_option_argument(const char* arg);

// What an argument of exactly "--help" or "--version" asks for instead of a run.
enum class info_request { none, help, version };

// The first "--help" or "--version" among arguments 1 to argc - 1, or none.
info_request find_info_request(int argc, char* const* argv);

// What the options set: the engine's settings, and those the driver alone reads.
struct run_settings {
  option_settings engine{};
  bool quiet = false; // warnings about an input are not written; errors still are
};

// What one valid option does: sets one field of the settings to that field of
// `values`; -x sets nothing.
struct setting_change {
  void (*set_field)(run_settings& to, const run_settings& from) = nullptr;
  run_settings values{};
};

// Reads the option text (an option argument without its hyphen) into
// `change`. False when the text is no valid option; `change` is then unusable.
// Bare -u goes back to `utf8_locale`, the text mode the locale chose.
bool parse_option(const char* text, bool utf8_locale, setting_change& change);

// Makes `settings` what the option read into `change` makes them.
void apply_setting(const setting_change& change, run_settings& settings);

} // namespace midline
