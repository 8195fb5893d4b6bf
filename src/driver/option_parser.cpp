#include "driver/option_parser.h"

#include "driver/run_state.h"

#include <cstdint>
#include <cstdio>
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

// Applies the option text (the argument without its hyphen) to `target`. False
// when the text is no valid option; `target` may then be partly changed.
bool interpret_option(const char* text, option_settings& target) {
  const option_settings defaults;
  const char* const rest = text + 1;
  std::uint16_t value = 0;
  char digit = 0;
  switch (text[0]) {
  case 'l':
    if (!read_value(rest, static_cast<std::uint16_t>(defaults.width), value))
      return false;
    target.width = static_cast<std::int16_t>(value);
    return true;
  case 'i':
    if (rest[0] == 'i') {
      target.indent_from_text = true;
      return rest[1] == '\0';
    }
    if (!read_value(rest, static_cast<std::uint16_t>(defaults.indent), value))
      return false;
    target.indent = static_cast<std::int16_t>(value);
    return true;
  case 's':
    if (!read_value(rest, defaults.first_line, value))
      return false;
    target.first_line = value;
    return true;
  case 'n':
    if (*rest == '\0') {
      target.line_count = defaults.line_count;
      return true;
    }
    if (!read_digits(rest, value))
      return false;
    target.line_count = value;
    return true;
  // The switches take only the bare letter and their single digits: room for
  // more values later.
  case 't':
    if (!read_switch(rest, '0', '1', '0', digit))
      return false;
    target.fit_terminal = digit == '1';
    return true;
  case 'u':
    if (!read_switch(rest, '0', '1', run.utf8_locale ? '1' : '0', digit))
      return false;
    target.utf8 = digit == '1';
    return true;
  case 'a':
    if (!read_switch(rest, '1', '2', '1', digit))
      return false;
    target.ambiguous_wide = digit == '2';
    return true;
  case 'e':
    if (!read_switch(rest, '0', '1', '0', digit))
      return false;
    target.keep_escapes = digit == '1';
    return true;
  case 'b':
    if (!read_switch(rest, '0', '2', '0', digit))
      return false;
    target.block_mode = static_cast<option_settings::blocks>(digit - '0');
    return true;
  case 'g':
    if (!read_switch(rest, '0', '1', '0', digit))
      return false;
    target.clusters = digit == '1';
    return true;
  case 'x':
    return true;
  default:
    return false;
  }
}

void report_option_error(const char* text) {
  run.option_error_seen = true;
  if (run.report_errors) {
    std::fprintf(stderr, "%s: option error: -%s\n", run.program_name, text);
    std::fflush(stderr);
  }
}

} // namespace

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

void scan_options(bool check_only) {
  while (run.arg_index < run.arg_count) {
    run.current_arg = run.args[run.arg_index];
    if (!is_option_argument(run.current_arg))
      return;
    const char* const text = run.current_arg + 1;
    // Validate on a copy, so that the check passes change nothing.
    option_settings changed = settings;
    if (!interpret_option(text, changed))
      report_option_error(text);
    else if (!check_only)
      settings = changed;
    ++run.arg_index;
  }
}

} // namespace midline
