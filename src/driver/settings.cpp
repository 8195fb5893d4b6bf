#include "driver/settings.h"

namespace midline {

option_settings settings;

} // namespace midline
