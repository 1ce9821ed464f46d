#pragma once

#include <cstddef>
#include <cstdint>

#include "core/records/record_layout.h"

namespace sites {

// Where one entry stands: waiting for data, its message being built (Send accepted), queued for sending,
// or sent. Failures during Send go back to waiting.
enum EntryStatus : std::int32_t {
    kWaitingDataEntry = 0,
    kBuildingMessage = 1,
    kSendingMessage = 2,
    kMessageSent = 3,
};

inline constexpr int kGallonsTextSize = 7;  // up to 6 digits and a zero

// The entry state of an edition: its status, the output queue entry carrying its file (or -1), the chosen
// vehicle record (or -1), the chosen site entry (or -1; the valve edition's is a track index), the gallons
// typed (empty when none) and the edition's transmission sequence number (0-9999, kept with the settings).
struct EntryStateRecord {
    std::int32_t status;
    std::int32_t queueIndex;
    std::int32_t vehicleIndex;
    std::int32_t siteIndex;
    char gallons[kGallonsTextSize];
    std::uint8_t padding0;
    std::int32_t sequenceNumber;
};

static_assert(core::kIsFileRecord<EntryStateRecord> && sizeof(EntryStateRecord) == 28);
static_assert(offsetof(EntryStateRecord, status) == 0);
static_assert(offsetof(EntryStateRecord, queueIndex) == 4);
static_assert(offsetof(EntryStateRecord, vehicleIndex) == 8);
static_assert(offsetof(EntryStateRecord, siteIndex) == 12);
static_assert(offsetof(EntryStateRecord, gallons) == 16);
static_assert(offsetof(EntryStateRecord, sequenceNumber) == 24);

inline EntryStateRecord EmptyEntryState() { return EntryStateRecord{kWaitingDataEntry, -1, -1, -1, {}, 0, 0}; }

}  // namespace sites
