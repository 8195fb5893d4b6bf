#include "driver/run_state.h"

namespace midline {

run_state run;

} // namespace midline
