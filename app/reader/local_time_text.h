#pragma once

#include <optional>
#include <string_view>

#include "platform/clock.h"

namespace app {

// Reads "YYYY-MM-DD HH:MM:SS" (the form of --clock and of the clock command): a real calendar date from
// year 1601 to 9999 and a time of day. Anything else gives nothing. The day of the week is filled in.
std::optional<platform::LocalTime> ParseLocalTime(std::string_view text);

}  // namespace app
