// The option grammar: what one option argument sets, and the arguments that
// ask for help or the version instead of a run.
#pragma once

#include "engine/settings.h"

#include <cstdint>

namespace midline {

// True for an argument that begins with "-" and has at least one more character.
bool is_option_argument(const char* arg);

// What -h, --help or --version asks for instead of a run.
enum class info_request : std::uint8_t { none, help, version };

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

// Reads the option text (an option argument without its hyphen) of a short
// option into `change`. False when the text is no valid setting; `change` is
// then unusable. Bare -u goes back to `utf8_locale`, the text mode the locale chose.
bool parse_option(const char* text, bool utf8_locale, setting_change& change);

// What one option argument, with the value it may take from the next
// argument, amounts to.
struct option_reading {
  enum class kind : std::uint8_t { setting, bad, info, end_of_options };
  kind what = kind::bad;
  setting_change change{};                   // for setting
  info_request request = info_request::none; // for info
  bool took_next = false;                    // the next argument was read as the value
};

// Reads the option argument `arg`, short or long; `next` is the argument after
// it, or null when there is none. A long option that needs a value and has no
// "=" takes `next` as its value, valid or not. Bare -u goes back to `utf8_locale`.
option_reading read_option(const char* arg, const char* next, bool utf8_locale);

// Makes `settings` what the option read into `change` makes them.
void apply_setting(const setting_change& change, run_settings& settings);

} // namespace midline
