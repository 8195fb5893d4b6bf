#include "driver/option_parser.h"

#include <cstdint>
#include <cstring>

namespace midline {

namespace {

// Reads a digit string (one or more of 0 to 9 and nothing else) into `value`,
// computed modulo 65536. False for anything else.
bool read_digits(const char* text, std::uint16_t& value) {
  if (*text == '\0')
    return false;
  std::uint16_t result = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9')
      return false;
    result = static_cast<std::uint16_t>(result * 10 + (*text - '0'));
  }
  value = result;
  return true;
}

// Reads the value of an option that is either bare (its default) or followed by
// a digit string. False when something else follows the letter.
bool read_value(const char* rest, std::uint16_t fallback, std::uint16_t& value) {
  if (*rest == '\0') {
    value = fallback;
    return true;
  }
  return read_digits(rest, value);
}

// Reads the value of an option that takes the bare letter (its default,
// `fallback`) or one of the single digits `low` to `high` and nothing more.
bool read_switch(const char* rest, char low, char high, char fallback, char& value) {
  if (rest[0] == '\0') {
    value = fallback;
    return true;
  }
  value = rest[0];
  return value >= low && value <= high && rest[1] == '\0';
}

// Sets the engine's field `member` names to its value in `from`: what a valid
// option that sets that field does.
template <auto member> void copy_field(run_settings& to, const run_settings& from) {
  to.engine.*member = from.engine.*member;
}

void copy_quiet(run_settings& to, const run_settings& from) {
  to.quiet = from.quiet;
}

} // namespace

bool parse_option(const char* text, bool utf8_locale, setting_change& change) {
  change = {};
  const option_settings defaults;
  const char* const rest = text + 1;
  option_settings& to = change.values.engine;
  std::uint16_t value = 0;
  char digit = 0;
  switch (text[0]) {
  case 'l':
    if (!read_value(rest, static_cast<std::uint16_t>(defaults.width), value))
      return false;
    to.width = static_cast<std::int16_t>(value);
    change.set_field = copy_field<&option_settings::width>;
    return true;
  case 'i':
    if (rest[0] == 'i') {
      to.indent_from_text = true;
      change.set_field = copy_field<&option_settings::indent_from_text>;
      return rest[1] == '\0';
    }
    if (!read_value(rest, static_cast<std::uint16_t>(defaults.indent), value))
      return false;
    to.indent = static_cast<std::int16_t>(value);
    change.set_field = copy_field<&option_settings::indent>;
    return true;
  case 's':
    if (!read_value(rest, defaults.first_line, value))
      return false;
    to.first_line = value;
    change.set_field = copy_field<&option_settings::first_line>;
    return true;
  case 'n':
    if (*rest == '\0')
      to.line_count = defaults.line_count;
    else if (read_digits(rest, value))
      to.line_count = value;
    else
      return false;
    change.set_field = copy_field<&option_settings::line_count>;
    return true;
  // The switches take only the bare letter and their single digits: room for
  // more values later.
  case 't':
    if (!read_switch(rest, '0', '1', '0', digit))
      return false;
    to.fit_terminal = digit == '1';
    change.set_field = copy_field<&option_settings::fit_terminal>;
    return true;
  case 'u':
    if (!read_switch(rest, '0', '1', utf8_locale ? '1' : '0', digit))
      return false;
    to.utf8 = digit == '1';
    change.set_field = copy_field<&option_settings::utf8>;
    return true;
  case 'a':
    if (!read_switch(rest, '1', '2', '1', digit))
      return false;
    to.ambiguous_wide = digit == '2';
    change.set_field = copy_field<&option_settings::ambiguous_wide>;
    return true;
  case 'e':
    if (!read_switch(rest, '0', '1', '0', digit))
      return false;
    to.keep_escapes = digit == '1';
    change.set_field = copy_field<&option_settings::keep_escapes>;
    return true;
  case 'b':
    if (!read_switch(rest, '0', '2', '0', digit))
      return false;
    to.block_mode = static_cast<option_settings::blocks>(digit - '0');
    change.set_field = copy_field<&option_settings::block_mode>;
    return true;
  case 'g':
    if (!read_switch(rest, '0', '1', '0', digit))
      return false;
    to.clusters = digit == '1';
    change.set_field = copy_field<&option_settings::clusters>;
    return true;
  case 'q':
    if (!read_switch(rest, '0', '1', '0', digit))
      return false;
    change.values.quiet = digit == '1';
    change.set_field = copy_quiet;
    return true;
  case 'x':
    return true;
  default:
    return false;
  }
}

void apply_setting(const setting_change& change, run_settings& settings) {
  if (change.set_field != nullptr)
    change.set_field(settings, change.values);
}

info_request find_info_request(int argc, char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0)
      return info_request::help;
    if (std::strcmp(argv[i], "--version") == 0)
      return info_request::version;
  }
  return info_request::none;
}

bool is_option_argument(const char* arg) {
  return arg[0] == '-' && arg[1] != '\0';
}

} // namespace midline
