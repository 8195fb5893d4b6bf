// Fuzzes the reading of the command line with arbitrary argument vectors: the
// fuzz input, split on NUL, gives arguments 1 and on. The plan must hold one
// step per option (with the value a long option took from the next argument)
// and per operand, in order and of the argument's kind, none for "--", -h,
// --help and --version, every argument after "--" an operand, and standard
// input after a last option or "--"; each option must read alike alone and
// among others, and set one field at most, and the options applied twice
// must set what they set once. The first -h, --help or --version before "--"
// that is no option's value must be found, and only those words. Every long
// option accepted must set what its short form, from the table below, sets.

#include "driver/command_plan.h"
#include "driver/option_parser.h"
#include "engine/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using midline::option_settings;
using midline::plan_step;
using midline::run_settings;
using kind = midline::plan_step::kind;

// Every field away from its default, so that an option that resets one shows.
run_settings start_settings() {
  run_settings settings{.quiet = true};
  option_settings& s = settings.engine;
  s.indent = 7;
  s.indent_from_text = true;
  s.width = 40;
  s.first_line = 3;
  s.line_count = 9;
  s.fit_terminal = true;
  s.utf8 = true;
  s.ambiguous_wide = true;
  s.keep_escapes = true;
  s.clusters = true;
  s.block_mode = option_settings::blocks::whole_range;
  s.align = option_settings::alignment::right;
  return settings;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "command line invariant violated: %s\n", what);
  std::abort();
}

int engine_fields_differing(const option_settings& a, const option_settings& b) {
  return (a.indent != b.indent) + (a.indent_from_text != b.indent_from_text) +
         (a.width != b.width) + (a.first_line != b.first_line) + (a.line_count != b.line_count) +
         (a.fit_terminal != b.fit_terminal) + (a.utf8 != b.utf8) +
         (a.ambiguous_wide != b.ambiguous_wide) + (a.keep_escapes != b.keep_escapes) +
         (a.clusters != b.clusters) + (a.block_mode != b.block_mode) + (a.align != b.align);
}

int fields_differing(const run_settings& a, const run_settings& b) {
  return engine_fields_differing(a.engine, b.engine) + (a.quiet != b.quiet);
}

// A command line read into its plan, with the room for its steps.
struct planned {
  std::vector<plan_step> room;
  midline::command_plan plan;

  planned(const std::vector<char*>& argv, bool utf8_locale)
      : room(midline::plan_room(static_cast<int>(argv.size()))),
        plan(midline::read_command_line(static_cast<int>(argv.size()), argv.data(), utf8_locale,
                                        room.data())) {}

  planned(const planned&) = delete;
  planned& operator=(const planned&) = delete;

  std::span<const plan_step> steps() const { return {plan.steps, plan.count}; }
};

bool is_option(const char* arg) {
  return arg[0] == '-' && arg[1] != '\0';
}

// The kind of an operand's step.
kind operand_kind(const char* arg) {
  return std::string_view(arg) == "-" ? kind::standard_input : kind::file;
}

midline::info_request info_word(std::string_view arg) {
  if (arg == "-h" || arg == "--help")
    return midline::info_request::help;
  return arg == "--version" ? midline::info_request::version : midline::info_request::none;
}

// Walks the arguments as the plan must have read them, checking each step.
void check_steps(const std::vector<char*>& argv, const planned& line) {
  std::size_t at = 0; // the next step
  bool options_end = false;
  bool stdin_after = true;
  bool any_bad = false;
  midline::info_request info = midline::info_request::none;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    stdin_after = !options_end && is_option(argv[i]);
    if (stdin_after && std::string_view(argv[i]) == "--") {
      options_end = true;
      continue;
    }
    if (stdin_after && info_word(argv[i]) != midline::info_request::none) {
      info = info == midline::info_request::none ? info_word(argv[i]) : info;
      continue;
    }
    if (at >= line.plan.count)
      fail("the plan has fewer steps than its arguments make");
    const plan_step& step = line.plan.steps[at++];
    if (step.argument != argv[i])
      fail("a step does not come from its argument, in order");
    const kind what = step.what == kind::bad_option ? kind::set_option : step.what;
    if (what != (stdin_after ? kind::set_option : operand_kind(argv[i])))
      fail("a step is not of its argument's kind");
    if (step.unreadable)
      fail("a step is marked unreadable before any check");
    any_bad = any_bad || step.what == kind::bad_option;
    if (step.value != nullptr) {
      if (i + 1 >= argv.size() || step.value != argv[i + 1] ||
          std::string_view(argv[i]).substr(0, 2) != "--" ||
          std::string_view(argv[i]).find('=') != std::string_view::npos)
        fail("a value taken from an argument that is not the next after a long option");
      ++i;
    }
  }
  if (stdin_after) {
    if (at >= line.plan.count || line.plan.steps[at].what != kind::standard_input ||
        line.plan.steps[at].argument != nullptr)
      fail("the step after a last option is not standard input");
    ++at;
  }
  if (line.plan.count != at || line.plan.count > line.room.size())
    fail("the plan has more steps than its arguments make");
  if (line.plan.option_error != any_bad)
    fail("the option error flag is not whether some option is bad");
  if (line.plan.info != info)
    fail("the info request is not the first -h, --help or --version");
}

run_settings applied(const planned& line, run_settings settings) {
  for (const plan_step& step : line.steps()) {
    if (step.what == kind::set_option)
      midline::apply_setting(step.change, settings);
  }
  return settings;
}

// Each option read alone: it is bad or not as among the others, and sets one
// field at most; in order, they set what the whole command line sets.
void check_one_by_one(const std::vector<char*>& argv, const planned& line, bool utf8_locale) {
  run_settings settings = start_settings();
  for (const plan_step& step : line.steps()) {
    if (step.what != kind::set_option && step.what != kind::bad_option)
      continue;
    std::vector<char*> alone{argv[0], const_cast<char*>(step.argument)};
    if (step.value != nullptr)
      alone.push_back(const_cast<char*>(step.value));
    const planned single(alone, utf8_locale);
    if (single.plan.steps[0].what != step.what || single.plan.steps[0].value != step.value)
      fail("an option reads differently alone and among others");
    const run_settings after = applied(single, settings);
    if (fields_differing(after, settings) > 1)
      fail("an option sets more than one field");
    settings = after;
  }
  const run_settings whole = applied(line, start_settings());
  if (fields_differing(settings, whole) != 0)
    fail("the options one by one set other values than the command line");
  if (fields_differing(applied(line, whole), whole) != 0)
    fail("applying the options again changes what they set");
}

// The short option a long option with `value` stands for, as the usage lists
// them; empty for a name that is not there.
std::string short_form(std::string_view name, std::string_view value) {
  struct alias {
    std::string_view name;
    std::string_view short_text;
  };
  static constexpr alias switches[] = {
      {"terminal", "t1"},
      {"no-terminal", "t0"},
      {"utf8", "u1"},
      {"bytes", "u0"},
      {"locale", "u"},
      {"wide-ambiguous", "a2"},
      {"narrow-ambiguous", "a1"},
      {"escapes", "e1"},
      {"no-escapes", "e0"},
      {"clusters", "g1"},
      {"no-clusters", "g0"},
      {"quiet", "q1"},
      {"no-quiet", "q0"},
      {"blocks=none", "b0"},
      {"blocks=paragraph", "b1"},
      {"blocks=range", "b2"},
      {"align=centre", "r0"},
      {"align=center", "r0"},
      {"align=right", "r1"},
      {"margin=text", "ii"},
      {"count=all", "n"},
  };
  static constexpr alias numbers[] = {
      {"width", "l"}, {"margin", "i"}, {"start", "s"}, {"count", "n"}};
  const std::string spelt =
      value.data() == nullptr ? std::string(name) : std::string(name) + "=" + std::string(value);
  for (const alias& a : switches) {
    if (spelt == a.name)
      return std::string(a.short_text);
  }
  for (const alias& a : numbers) {
    if (name == a.name && value.data() != nullptr)
      return std::string(a.short_text) + std::string(value);
  }
  return {};
}

// Each long option accepted stands for a valid short form and sets what it sets.
void check_long_options(const planned& line, bool utf8_locale) {
  for (const plan_step& step : line.steps()) {
    const std::string_view arg = step.argument == nullptr ? "" : step.argument;
    if (step.what != kind::set_option || arg.substr(0, 2) != "--")
      continue;
    const std::size_t equals = arg.find('=');
    const std::string_view name =
        arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
    const std::string_view value = equals != std::string_view::npos ? arg.substr(equals + 1)
                                   : step.value != nullptr          ? std::string_view(step.value)
                                                                    : std::string_view();
    std::string short_text = "-" + short_form(name, value);
    if (short_text == "-")
      fail("a long option that the usage does not list is accepted");
    const std::vector<char*> as_short{const_cast<char*>("midline"), short_text.data()};
    const planned short_line(as_short, utf8_locale);
    if (short_line.plan.option_error)
      fail("a long option is accepted with a value its short form refuses");
    const std::vector<char*> as_long{const_cast<char*>("midline"), const_cast<char*>(step.argument),
                                     const_cast<char*>(step.value)};
    const planned long_line(
        std::vector<char*>(as_long.begin(), as_long.end() - (step.value == nullptr ? 1 : 0)),
        utf8_locale);
    for (const run_settings& start : {run_settings{}, start_settings()}) {
      if (fields_differing(applied(long_line, start), applied(short_line, start)) != 0)
        fail("a long option sets other values than its short form");
    }
  }
}

std::vector<std::string> split_on_nul(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  for (std::size_t nul = bytes.find('\0'); nul != std::string_view::npos;
       at = nul + 1, nul = bytes.find('\0', at))
    args.emplace_back(bytes.substr(at, nul - at));
  args.emplace_back(bytes.substr(at));
  return args;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = split_on_nul(data, size);
  std::vector<char*> argv{const_cast<char*>("midline")};
  for (auto& arg : args)
    argv.push_back(arg.data());
  for (const bool utf8_locale : {false, true}) {
    const planned line(argv, utf8_locale);
    check_steps(argv, line);
    check_one_by_one(argv, line, utf8_locale);
    check_long_options(line, utf8_locale);
  }
  return 0;
}
