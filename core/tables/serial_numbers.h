#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/records/record_layout.h"
#include "core/records/serial_file_records.h"
#include "core/saves/store_files.h"

namespace core {

class RailVehicles;

inline constexpr int kSerialSlots = 40;
inline constexpr std::size_t kSerialNumberSize = 21;  // up to 20 characters and a zero

// What a slot's used flag says: empty, taken from a scanned label, or typed by hand (any other non-zero
// value reads as typed).
inline constexpr std::uint8_t kSerialSlotFree = 0;
inline constexpr std::uint8_t kSerialSlotScanned = 1;
inline constexpr std::uint8_t kSerialSlotTyped = 2;

// The serial numbers of one rail vehicle, record i belonging to vehicle record i: 40 slots in three parallel
// arrays. Stored as such in "serialdata.ads".
struct SerialNumberRecord {
    std::uint8_t slotUsed[kSerialSlots];
    char serialText[kSerialSlots][kSerialNumberSize];
    std::uint32_t readTime[kSerialSlots];  // the low 32 bits of the time stamp the number was taken at
};

static_assert(kIsFileRecord<SerialNumberRecord>);
static_assert(sizeof(SerialNumberRecord) == kSerialRecordSize);
static_assert(offsetof(SerialNumberRecord, slotUsed) == 0);
static_assert(offsetof(SerialNumberRecord, serialText) == 40);
static_assert(offsetof(SerialNumberRecord, readTime) == 880);

// The serial number table: 2000 SerialNumberRecords over the store's serial records, with the accessors the
// collection, the dialogs and the screens use. Every index is checked: a bad one is reported through
// DataTrap and the operation goes on with a harmless substitute. Every change asks for "serialdata.ads" to be
// saved (inside a save batch, once at its end).
//
// User-interface thread only. Everything referenced must outlive the table.
class SerialNumberTable {
  public:
    SerialNumberTable(Diagnostics& diagnostics, SerialFileRecords& records, const RailVehicles& vehicles,
                      StoreFiles& storeFiles)
        : diagnostics_(diagnostics), records_(records), vehicles_(vehicles), storeFiles_(storeFiles) {}

    SerialNumberTable(const SerialNumberTable&) = delete;
    SerialNumberTable& operator=(const SerialNumberTable&) = delete;

    // A copy of the vehicle's record; outside 0-1999 a copy of record 0.
    SerialNumberRecord GetSerialNumberData(int index) const;
    // Stores the record and saves "serialdata.ads"; outside 0-1999 nothing is stored.
    void UpdateSerialNumberData(int index, const SerialNumberRecord& record);
    // The first free slot 0-39; -1 when all 40 are used or the index is bad.
    int FindEmptySerialNumberData(int index) const;
    // 1 when any slot is used, 0 when none, -1 for a bad index.
    int AreThereSerialNumbers(int index) const;
    // The slot holding exactly `text`, or -1 (also for a bad index).
    int FindDuplicateSerialNumberData(int index, std::string_view text) const;
    // True when any vehicle whose record is in use has a used slot.
    bool AnySerialNumbers() const;
    // Empties all 40 slots of one record (a bad index changes nothing), or of every record; each saves.
    void ClearSerialNumberData(int index);
    void ClearAllSerialNumberData();

    // An empty record.
    static SerialNumberRecord EmptyRecord() { return SerialNumberRecord{}; }
    // Puts `text` (cut to 20 characters) into the slot with its flag and time; a slot outside 0-39 is ignored.
    static void SetSlot(SerialNumberRecord& record, int slot, std::string_view text, std::uint8_t used,
                        std::uint32_t time);
    // Frees the slot (its text and time zeroed); a slot outside 0-39 is ignored.
    static void FreeSlot(SerialNumberRecord& record, int slot);
    static std::string_view SlotText(const SerialNumberRecord& record, int slot) {
        return TextOf(record.serialText[slot]);
    }

  private:
    bool CheckIndex(int index, std::string_view operation) const;

    Diagnostics& diagnostics_;
    SerialFileRecords& records_;
    const RailVehicles& vehicles_;
    StoreFiles& storeFiles_;
};

}  // namespace core
