#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/records/rail_vehicle_record.h"
#include "core/records/record_layout.h"

namespace core {

inline constexpr int kSerialRecordSize = 1040;

// One serial-number record of "serialdata.ads", record i belonging to vehicle i. The store carries it as an
// opaque block: the serial-number collection of the site editions gives the bytes their meaning.
struct SerialFileRecord {
    std::uint8_t bytes[kSerialRecordSize];
};

static_assert(kIsFileRecord<SerialFileRecord>);
static_assert(sizeof(SerialFileRecord) == 1040);

// Read-only access to the serial-number records (the report writers' view). Index = vehicle index.
class SerialRecordSource {
  public:
    virtual ~SerialRecordSource() = default;
    // A copy of the record of vehicle `index`; an index outside 0-1999 gives an all-zero record.
    virtual SerialFileRecord GetSerialFileRecord(int index) const = 0;
    // The record count read from "serialdata.ads" (0 when none was read).
    virtual int SerialFileCount() const = 0;
};

// The serial-number records as "serialdata.ads" holds them: 2000 blocks, one per vehicle slot. An empty
// record is all zero bytes. About 2 MB: held on the heap. User-interface thread only. The records changed
// since the last TakeChangedRecords are remembered, so that a save can write only those.
class SerialFileRecords final : public SerialRecordSource {
  public:
    SerialFileRecords() { Clear(); }

    // Every record empty and the count 0.
    void Clear() {
        std::memset(records_.data(), 0, sizeof(SerialFileRecord) * records_.size());
        count_ = 0;
        allChanged_ = true;
    }

    SerialFileRecord GetSerialFileRecord(int index) const override {
        if (index < 0 || index >= kRailVehicleCount) return SerialFileRecord{};
        return records_[static_cast<std::size_t>(index)];
    }
    // An index outside 0-1999 stores nothing.
    void UpdateSerialFileRecord(int index, const SerialFileRecord& record) {
        if (index < 0 || index >= kRailVehicleCount) return;
        records_[static_cast<std::size_t>(index)] = record;
        if (!allChanged_) changed_.push_back(static_cast<std::uint32_t>(index));
    }

    int SerialFileCount() const override { return count_; }
    // Clamped to 0-2000.
    void SetSerialFileCount(int count) {
        count_ = count < 0 ? 0 : (count > kRailVehicleCount ? kRailVehicleCount : count);
    }

    // Every record counts as changed.
    std::span<SerialFileRecord, kRailVehicleCount> Table() {
        allChanged_ = true;
        return records_;
    }
    std::span<const SerialFileRecord, kRailVehicleCount> Table() const { return records_; }

    // The records changed since the last call (an index may be listed more than once), or every record.
    struct Changes {
        bool all = false;
        std::vector<std::uint32_t> indexes;
    };
    Changes TakeChangedRecords() {
        Changes changes{allChanged_, {}};
        if (!allChanged_) changes.indexes.swap(changed_);
        changed_.clear();
        allChanged_ = false;
        return changes;
    }

  private:
    std::array<SerialFileRecord, kRailVehicleCount> records_;
    int count_ = 0;
    std::vector<std::uint32_t> changed_;
    bool allChanged_ = true;  // nothing saved yet
};

}  // namespace core
