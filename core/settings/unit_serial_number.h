#pragma once

#include <string>

#include "platform/unit_id.h"

namespace core {

// The handheld's serial number from its unit id: starting from 0, for each byte in order
// number = number x 257 + byte (wrapping at 64 bits), printed in decimal; the last 10 digits (all of them
// when there are fewer).
std::string UnitSerialNumberOf(const platform::UnitId& id);

}  // namespace core
