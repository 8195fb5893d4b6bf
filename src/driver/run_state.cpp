/*
 * Defines the run state and the engine settings that run_state.h declares.
 */
#include "driver/run_state.h"

namespace midline {

run_state run;
option_settings settings;

} // namespace midline
