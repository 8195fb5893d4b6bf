#include "engine/engine_state.h"

namespace midline {

engine_state engine;

} // namespace midline
