#include "reports/serial_numbers.h"
#include "core/tables/rail_vehicles.h"

namespace reports {

SerialSlots SerialSlotsOf(const core::SerialFileRecord& record) {
    SerialSlots slots;
    for (int i = 0; i < kSerialSlotCount; ++i) {
        SerialSlot& slot = slots[static_cast<std::size_t>(i)];
        slot.type = record.bytes[kSerialTypesOffset + static_cast<std::size_t>(i)];
        // The texts follow the type bytes at a fixed stride: slot 2 starts at 40 + 2 * 21 = 82.
        const char* text = reinterpret_cast<const char*>(record.bytes + kSerialTextsOffset +
                                                         static_cast<std::size_t>(i) * kSerialTextSize);
        std::size_t n = 0;
        while (n < kSerialTextSize - 1 && text[n] != '\0') ++n;
        slot.text.assign(text, n);
    }
    return slots;
}

bool SerialNumbers::AreThereSerialNumbers(int index) const {
    for (const SerialSlot& slot : Slots(index)) {
        if (slot.type != kSerialSlotEmpty) return true;
    }
    return false;
}

bool SerialNumbers::AnySerialNumbers() const {
    const auto table = vehicles_.RailCarTable();
    for (int i = 0; i < core::kRailVehicleCount; ++i) {
        // Entries not in use are skipped before their serial record is read, so leftover numbers
        // there do not count.
        if (table[static_cast<std::size_t>(i)].inUse == 1 && AreThereSerialNumbers(i)) return true;
    }
    return false;
}

}  // namespace reports
