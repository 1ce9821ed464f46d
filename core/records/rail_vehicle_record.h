#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/records/decoded_tag_record.h"
#include "core/records/record_layout.h"

namespace core {

inline constexpr int kRailVehicleCount = 2000;
inline constexpr int kCommentsPoolSize = 50000;
inline constexpr std::uint8_t kFreeCommentByte = 0xFF;
inline constexpr int kHistoryCount = 10;
inline constexpr int kUserFieldCount = 11;
inline constexpr int kUserFieldSize = 21;  // up to 20 characters and a zero
inline constexpr int kVehicleTrackSize = 12;
inline constexpr int kVehicleYardSize = 16;
inline constexpr int kVehicleFlagCount = 5;

// The user-maintained fields of a vehicle, in their stored order.
enum UserField : int {
    kFieldMaint1 = 0,
    kFieldMaint2 = 1,
    kFieldUser1 = 2,  // User 1 ... User 7 are 2 ... 8
    kFieldStatus = 9,
    kFieldConsist = 10,
};

// Flag bytes of a vehicle.
inline constexpr int kFlagFromTagRead = 2;  // set for a record made from a tag read
inline constexpr int kFlagDiscard = 3;      // set when the vehicle is off every track and its successor is deleted

// One track history entry of a vehicle.
struct TrackHistoryEntry {
    std::uint8_t used;
    char track[11];
    std::uint32_t time;  // seconds since 1970 of local time
};

// One stored vehicle. Stored in "railcar.ads" as its memory image: the 932-byte layout is part of the file
// format. Every field sits at its natural alignment; the offsets are checked below.
struct RailVehicleRecord {
    std::uint8_t inUse;
    std::uint8_t padding0[3];
    DecodedTagRecord tag;
    char track[kVehicleTrackSize];  // empty = on no track
    std::int32_t reserved1;
    std::uint8_t orientation;  // OrientationCode of the track when recorded
    char fields[kUserFieldCount][kUserFieldSize];
    std::uint8_t manual;
    std::uint8_t padding1[3];
    std::uint32_t recordTime;
    std::uint8_t reserved2;
    std::uint8_t padding2[3];
    std::int32_t ownIndex;
    std::int32_t prevAdded;  // read-order list
    std::int32_t nextAdded;
    std::int32_t prevOnTrack;  // track list
    std::int32_t nextOnTrack;
    std::int32_t comments;                     // offset in the comments pool, -1 = none
    std::int32_t spot;                         // spot index on the track, -1 = none
    TrackHistoryEntry history[kHistoryCount];  // newest first
    char barcode[kUserFieldSize];              // the last label scanned for the vehicle; empty at creation
    std::uint8_t flags[kVehicleFlagCount];
    char reserved4[11];
    char reserved5[11];
    std::uint8_t unset1[4];
    std::int32_t heading;  // compass degrees, -1 = none
    char yard[kVehicleYardSize];
};

static_assert(kIsFileRecord<TrackHistoryEntry>);
static_assert(sizeof(TrackHistoryEntry) == 16);
static_assert(offsetof(TrackHistoryEntry, track) == 1);
static_assert(offsetof(TrackHistoryEntry, time) == 12);

static_assert(kIsFileRecord<RailVehicleRecord>);
static_assert(sizeof(RailVehicleRecord) == 932);
static_assert(offsetof(RailVehicleRecord, inUse) == 0);
static_assert(offsetof(RailVehicleRecord, tag) == 4);
static_assert(offsetof(RailVehicleRecord, track) == 412);
static_assert(offsetof(RailVehicleRecord, reserved1) == 424);
static_assert(offsetof(RailVehicleRecord, orientation) == 428);
static_assert(offsetof(RailVehicleRecord, fields) == 429);
static_assert(offsetof(RailVehicleRecord, manual) == 660);
static_assert(offsetof(RailVehicleRecord, recordTime) == 664);
static_assert(offsetof(RailVehicleRecord, reserved2) == 668);
static_assert(offsetof(RailVehicleRecord, ownIndex) == 672);
static_assert(offsetof(RailVehicleRecord, prevAdded) == 676);
static_assert(offsetof(RailVehicleRecord, nextAdded) == 680);
static_assert(offsetof(RailVehicleRecord, prevOnTrack) == 684);
static_assert(offsetof(RailVehicleRecord, nextOnTrack) == 688);
static_assert(offsetof(RailVehicleRecord, comments) == 692);
static_assert(offsetof(RailVehicleRecord, spot) == 696);
static_assert(offsetof(RailVehicleRecord, history) == 700);
static_assert(offsetof(RailVehicleRecord, barcode) == 860);
static_assert(offsetof(RailVehicleRecord, flags) == 881);
static_assert(offsetof(RailVehicleRecord, reserved4) == 886);
static_assert(offsetof(RailVehicleRecord, reserved5) == 897);
static_assert(offsetof(RailVehicleRecord, unset1) == 908);
static_assert(offsetof(RailVehicleRecord, heading) == 912);
static_assert(offsetof(RailVehicleRecord, yard) == 916);

// The raw data of the last tag read, kept as bytes with their length: raw data are six-bit values in which
// 0 is common, so they cannot be held or compared as a zero-terminated text.
struct VehicleIdBytes {
    static constexpr std::size_t kCapacity = 151;

    std::uint8_t data[kCapacity + 1] = {};
    std::int32_t length = 0;

    // Keeps the first 151 bytes of the data.
    void Set(std::span<const std::uint8_t> bytes) {
        const std::size_t n = bytes.size() < kCapacity ? bytes.size() : kCapacity;
        std::memset(data, 0, sizeof data);
        if (n > 0) std::memcpy(data, bytes.data(), n);
        length = static_cast<std::int32_t>(n);
    }
    void Clear() {
        std::memset(data, 0, sizeof data);
        length = 0;
    }
    bool Empty() const { return length <= 0; }
    std::span<const std::uint8_t> Bytes() const {
        const std::size_t n = length < 0 ? 0 : static_cast<std::size_t>(length);
        return {data, n < kCapacity ? n : kCapacity};
    }
    // True when the bytes, cut to 151 as Set cuts them, are the stored ones (an empty id equals only no bytes).
    bool Equals(std::span<const std::uint8_t> bytes) const {
        const std::size_t n = bytes.size() < kCapacity ? bytes.size() : kCapacity;
        const std::span<const std::uint8_t> own = Bytes();
        return own.size() == n && (n == 0 || std::memcmp(own.data(), bytes.data(), n) == 0);
    }
};

}  // namespace core
