#include "platform/unit_id.h"

#include <utility>

#include "platform/files.h"
#include "platform/hex_value.h"

namespace platform {

MachineUnitId::MachineUnitId(std::string machineIdPath) : path_(std::move(machineIdPath)) {}

std::optional<UnitId> MachineUnitId::ReadUnitId() const {
    const std::optional<std::string> text = ReadWholeFile(path_);
    if (!text) return std::nullopt;
    std::string hex = *text;
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r' || hex.back() == ' ')) hex.pop_back();
    // The length must match exactly: a form with dashes or a leading space is refused.
    if (hex.size() != 32) return std::nullopt;
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    UnitId id{};
    // If the halves begin with 0x12 and 0x34, the id begins with 0x26.
    for (int i = 0; i < 8; ++i) id[i] = static_cast<std::uint8_t>(bytes[i] ^ bytes[i + 8]);
    return id;
}

}  // namespace platform
