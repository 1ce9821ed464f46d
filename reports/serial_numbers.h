#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "core/records/serial_file_records.h"
#include "core/tables/serial_numbers.h"

namespace core {
class RailVehicles;
}  // namespace core

namespace reports {

inline constexpr int kSerialSlotCount = core::kSerialSlots;
inline constexpr int kSerialTextSize = static_cast<int>(core::kSerialNumberSize);  // up to 20 characters and a zero

// Where the parts of a serial number table record (core::SerialNumberRecord) lie: 40 slot type bytes (0 empty,
// 1 read by barcode, any other value typed by hand), then 40 texts of 21 bytes, then 40 read times (uint32).
// The reports read the types and texts only.
inline constexpr std::size_t kSerialTypesOffset = offsetof(core::SerialNumberRecord, slotUsed);
inline constexpr std::size_t kSerialTextsOffset = offsetof(core::SerialNumberRecord, serialText);
inline constexpr std::size_t kSerialTimesOffset = offsetof(core::SerialNumberRecord, readTime);

inline constexpr int kSerialSlotEmpty = core::kSerialSlotFree;
inline constexpr int kSerialSlotBarcode = core::kSerialSlotScanned;

struct SerialSlot {
    int type = kSerialSlotEmpty;
    std::string text;  // at most 20 characters, even when the record's text has no zero
};

using SerialSlots = std::array<SerialSlot, kSerialSlotCount>;

// The 40 slots of a serial-number record.
SerialSlots SerialSlotsOf(const core::SerialFileRecord& record);

// The read-only view of the serial numbers that the report writers use.
class SerialNumbers {
  public:
    // Both must outlive the view.
    SerialNumbers(const core::SerialRecordSource& source, const core::RailVehicles& vehicles)
        : source_(source), vehicles_(vehicles) {}

    // The slots of vehicle `index`; all empty for an index outside 0-1999.
    SerialSlots Slots(int index) const { return SerialSlotsOf(source_.GetSerialFileRecord(index)); }
    // True when any slot of the vehicle holds a serial number.
    bool AreThereSerialNumbers(int index) const;
    // True when any vehicle whose record is in use has a serial number.
    bool AnySerialNumbers() const;

  private:
    const core::SerialRecordSource& source_;
    const core::RailVehicles& vehicles_;
};

}  // namespace reports
