#include "driver/option_parser.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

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

// Reads the short option `letter` followed by `rest` into `change`.
bool parse_letter(char letter, const char* rest, bool utf8_locale, setting_change& change) {
  change = {};
  const option_settings defaults;
  option_settings& to = change.values.engine;
  std::uint16_t value = 0;
  char digit = 0;
  switch (letter) {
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
  case 'r':
    if (!read_switch(rest, '0', '1', '0', digit))
      return false;
    to.align =
        digit == '1' ? option_settings::alignment::right : option_settings::alignment::centre;
    change.set_field = copy_field<&option_settings::align>;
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

// A long option that takes no value: the short option it stands for.
struct long_switch {
  const char* name;
  char letter;
  const char* rest;
};

constexpr long_switch long_switches[] = {
    {"terminal", 't', "1"},
    {"no-terminal", 't', "0"},
    {"utf8", 'u', "1"},
    {"bytes", 'u', "0"},
    {"locale", 'u', ""},
    {"wide-ambiguous", 'a', "2"},
    {"narrow-ambiguous", 'a', "1"},
    {"escapes", 'e', "1"},
    {"no-escapes", 'e', "0"},
    {"clusters", 'g', "1"},
    {"no-clusters", 'g', "0"},
    {"quiet", 'q', "1"},
    {"no-quiet", 'q', "0"},
};

// A word a long option takes as its value, and the text after the short
// option's letter that it stands for.
struct value_word {
  const char* word;
  const char* rest;
};

// A long option that takes a value: a number within `low` to `high` when
// `numeric`, written after the short option's letter, or one of `words`.
struct long_valued {
  const char* name;
  char letter;
  bool numeric;
  std::uint32_t low;
  std::uint32_t high;
  std::span<const value_word> words;
};

constexpr value_word margin_words[] = {{"text", "i"}};
constexpr value_word count_words[] = {{"all", ""}};
constexpr value_word block_words[] = {{"none", "0"}, {"paragraph", "1"}, {"range", "2"}};
constexpr value_word align_words[] = {{"centre", "0"}, {"center", "0"}, {"right", "1"}};

constexpr long_valued long_valued_options[] = {
    {"width", 'l', true, 0, 32767, {}},        {"margin", 'i', true, 0, 32767, margin_words},
    {"start", 's', true, 1, 65535, {}},        {"count", 'n', true, 0, 65535, count_words},
    {"blocks", 'b', false, 0, 0, block_words}, {"align", 'r', false, 0, 0, align_words},
};

// True when `text` is one or more digits whose value is within `low` to
// `high`: no sign, no blank, and no wrap.
bool in_range(const char* text, std::uint32_t low, std::uint32_t high) {
  if (*text == '\0')
    return false;
  std::uint32_t value = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9')
      return false;
    value = value * 10 + static_cast<std::uint32_t>(*text - '0');
    if (value > high)
      return false;
  }
  return value >= low;
}

// Reads `value` as the value of `option` into `change`.
bool parse_value(const long_valued& option, const char* value, bool utf8_locale,
                 setting_change& change) {
  for (const value_word& word : option.words) {
    if (std::strcmp(value, word.word) == 0)
      return parse_letter(option.letter, word.rest, utf8_locale, change);
  }
  return option.numeric && in_range(value, option.low, option.high) &&
         parse_letter(option.letter, value, utf8_locale, change);
}

// The long option `name` names exactly, or null.
template <typename option, std::size_t size>
const option* find_named(const option (&table)[size], std::string_view name) {
  for (const option& entry : table) {
    if (name == entry.name)
      return &entry;
  }
  return nullptr;
}

// Reads the text of a long option, after its "--": a name, then "=" and a
// value or none.
option_reading read_long(const char* text, const char* next, bool utf8_locale) {
  option_reading reading;
  const char* const equals = std::strchr(text, '=');
  const std::string_view name(text, equals == nullptr ? std::strlen(text) : equals - text);
  if (const long_valued* option = find_named(long_valued_options, name)) {
    const char* value = equals == nullptr ? next : equals + 1;
    reading.took_next = equals == nullptr && next != nullptr;
    if (value != nullptr && parse_value(*option, value, utf8_locale, reading.change))
      reading.what = option_reading::kind::setting;
    return reading;
  }
  if (equals != nullptr)
    return reading;
  if (const long_switch* option = find_named(long_switches, name)) {
    if (parse_letter(option->letter, option->rest, utf8_locale, reading.change))
      reading.what = option_reading::kind::setting;
  } else if (name == "help" || name == "version") {
    reading.what = option_reading::kind::info;
    reading.request = name == "help" ? info_request::help : info_request::version;
  }
  return reading;
}

} // namespace

bool parse_option(const char* text, bool utf8_locale, setting_change& change) {
  return parse_letter(text[0], text + 1, utf8_locale, change);
}

option_reading read_option(const char* arg, const char* next, bool utf8_locale) {
  option_reading reading;
  if (std::strcmp(arg, "--") == 0) {
    reading.what = option_reading::kind::end_of_options;
  } else if (arg[1] == '-') {
    reading = read_long(arg + 2, next, utf8_locale);
  } else if (std::strcmp(arg, "-h") == 0) {
    reading.what = option_reading::kind::info;
    reading.request = info_request::help;
  } else if (parse_option(arg + 1, utf8_locale, reading.change)) {
    reading.what = option_reading::kind::setting;
  }
  return reading;
}

void apply_setting(const setting_change& change, run_settings& settings) {
  if (change.set_field != nullptr)
    change.set_field(settings, change.values);
}

bool is_option_argument(const char* arg) {
  return arg[0] == '-' && arg[1] != '\0';
}

} // namespace midline
