/*
 * Folds a unit id into one number and keeps its last decimal digits; leading bytes 1 and 2 make
 * 259.
 */
#include "core/settings/unit_serial_number.h"

#include <cstdint>

namespace core {

std::string UnitSerialNumberOf(const platform::UnitId& id) {
    std::uint64_t number = 0;
    for (std::uint8_t byte : id) number = number * 257u + byte;
    std::string text = std::to_string(number);
    if (text.size() > 10) text.erase(0, text.size() - 10);
    return text;
}

}  // namespace core
