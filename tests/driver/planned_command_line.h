// A command line read into its plan, for the driver's tests: it owns the
// arguments and the room for the steps.
#pragma once

#include "driver/command_plan.h"
#include "engine/settings.h"

#include <span>
#include <string>
#include <vector>

namespace midline::test_support {

class planned_command_line {
public:
  // Reads `args`, the arguments after argument 0 ("midline").
  explicit planned_command_line(const std::vector<std::string>& args, bool utf8_locale = false)
      : text_{"midline"} {
    text_.insert(text_.end(), args.begin(), args.end());
    for (std::string& arg : text_)
      argv_.push_back(arg.data());
    argv_.push_back(nullptr);
    const int argc = static_cast<int>(text_.size());
    room_.resize(plan_room(argc));
    plan_ = read_command_line(argc, argv_.data(), utf8_locale, room_.data());
  }
  planned_command_line(const planned_command_line&) = delete;
  planned_command_line& operator=(const planned_command_line&) = delete;

  const command_plan& plan() const { return plan_; }
  std::span<const plan_step> steps() const { return {plan_.steps, plan_.count}; }

  // What the plan's options make of the defaults, applied in order.
  run_settings settings() const {
    run_settings settings;
    for (const plan_step& step : steps()) {
      if (step.what == plan_step::kind::set_option)
        apply_setting(step.change, settings);
    }
    return settings;
  }

  // The arguments of the bad options, each with the value it took after a
  // blank, in order.
  std::vector<std::string> bad_options() const {
    std::vector<std::string> bad;
    for (const plan_step& step : steps()) {
      if (step.what == plan_step::kind::bad_option)
        bad.push_back(step.value == nullptr ? step.argument
                                            : std::string(step.argument) + " " + step.value);
    }
    return bad;
  }

private:
  std::vector<std::string> text_;
  std::vector<char*> argv_;
  std::vector<plan_step> room_;
  command_plan plan_;
};

} // namespace midline::test_support
