#include "core/tables/serial_numbers.h"
#include "core/tables/rail_vehicles.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace core {

namespace {

SerialNumberRecord RecordOf(const SerialFileRecord& bytes) {
    SerialNumberRecord record;
    std::memcpy(&record, bytes.bytes, sizeof record);
    return record;
}

SerialFileRecord BytesOf(const SerialNumberRecord& record) {
    SerialFileRecord bytes;
    std::memcpy(bytes.bytes, &record, sizeof record);
    return bytes;
}

bool SlotInRecord(int slot) { return slot >= 0 && slot < kSerialSlots; }

}  // namespace

bool SerialNumberTable::CheckIndex(int index, std::string_view operation) const {
    if (index >= 0 && index < kRailVehicleCount) return true;
    diagnostics_.DataTrap("Car index error - " + std::string(operation), index, 0);
    return false;
}

SerialNumberRecord SerialNumberTable::GetSerialNumberData(int index) const {
    if (!CheckIndex(index, "GetSerialNumberData")) index = 0;
    return RecordOf(records_.GetSerialFileRecord(index));
}

void SerialNumberTable::UpdateSerialNumberData(int index, const SerialNumberRecord& record) {
    if (!CheckIndex(index, "UpdateSerialNumberData")) return;
    records_.UpdateSerialFileRecord(index, BytesOf(record));
    storeFiles_.SaveSerialFile();
}

int SerialNumberTable::FindEmptySerialNumberData(int index) const {
    if (!CheckIndex(index, "FindEmptySerialNumberData")) return -1;
    const SerialNumberRecord record = RecordOf(records_.GetSerialFileRecord(index));
    for (int slot = 0; slot < kSerialSlots; ++slot) {
        if (record.slotUsed[slot] == kSerialSlotFree) return slot;
    }
    return -1;
}

int SerialNumberTable::AreThereSerialNumbers(int index) const {
    if (!CheckIndex(index, "AreThereSerialNumbers")) return -1;
    const SerialNumberRecord record = RecordOf(records_.GetSerialFileRecord(index));
    return std::any_of(std::begin(record.slotUsed), std::end(record.slotUsed),
                       [](std::uint8_t used) { return used != kSerialSlotFree; })
               ? 1
               : 0;
}

int SerialNumberTable::FindDuplicateSerialNumberData(int index, std::string_view text) const {
    if (!CheckIndex(index, "FindDuplicateSerialNumberData")) return -1;
    const SerialNumberRecord record = RecordOf(records_.GetSerialFileRecord(index));
    for (int slot = 0; slot < kSerialSlots; ++slot) {
        if (record.slotUsed[slot] != kSerialSlotFree && SlotText(record, slot) == text) return slot;
    }
    return -1;
}

bool SerialNumberTable::AnySerialNumbers() const {
    const auto vehicles = vehicles_.RailCarTable();
    for (int i = 0; i < kRailVehicleCount; ++i) {
        if (vehicles[static_cast<std::size_t>(i)].inUse != 1) continue;
        // The const view: the other one counts every record as changed and makes the next save whole.
        const SerialFileRecord& bytes = std::as_const(records_).Table()[static_cast<std::size_t>(i)];
        if (std::any_of(bytes.bytes, bytes.bytes + kSerialSlots, [](std::uint8_t used) { return used != 0; })) {
            return true;
        }
    }
    return false;
}

void SerialNumberTable::ClearSerialNumberData(int index) {
    if (!CheckIndex(index, "ClearSerialNumberData")) return;
    records_.UpdateSerialFileRecord(index, SerialFileRecord{});
    storeFiles_.SaveSerialFile();
}

void SerialNumberTable::ClearAllSerialNumberData() {
    const int count = records_.SerialFileCount();
    records_.Clear();
    records_.SetSerialFileCount(count);
    storeFiles_.SaveSerialFile();
}

void SerialNumberTable::SetSlot(SerialNumberRecord& record, int slot, std::string_view text, std::uint8_t used,
                                std::uint32_t time) {
    if (!SlotInRecord(slot)) return;
    char(&field)[kSerialNumberSize] = record.serialText[slot];
    const std::size_t n = std::min(text.size(), kSerialNumberSize - 1);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), n);
    record.slotUsed[slot] = used;
    record.readTime[slot] = time;
}

void SerialNumberTable::FreeSlot(SerialNumberRecord& record, int slot) {
    if (!SlotInRecord(slot)) return;
    record.slotUsed[slot] = kSerialSlotFree;
    std::memset(record.serialText[slot], 0, sizeof record.serialText[slot]);
    record.readTime[slot] = 0;
}

}  // namespace core
