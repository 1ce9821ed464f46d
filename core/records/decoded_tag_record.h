#pragma once

#include <cstddef>
#include <cstdint>

#include "core/records/record_layout.h"

namespace core {

inline constexpr int kTagFieldCount = 20;
inline constexpr int kTagFieldTextSize = 11;  // up to 10 characters and a zero
inline constexpr int kTagRawDataSize = 150;

// Result kinds beside the format slots 0-39.
inline constexpr int kKindTrackTag = 200;
inline constexpr int kKindSpotTag = 202;
inline constexpr int kKindTransponderTag = 203;

// The decoded form of one tag. It is stored inside every rail vehicle record and so inside the vehicle
// file: its 408-byte layout is part of the file format.
struct DecodedTagRecord {
    std::uint8_t valid;       // 1 once the decoder has filled the record
    std::int8_t frameNumber;  // 1 or 2; -1 for a tag not unpacked or a "SARA" tag
    std::uint8_t kind;        // format slot 0-39, or 200 track, 202 spot, 203 transponder
    char fieldText[kTagFieldCount][kTagFieldTextSize];
    std::uint8_t padding0;
    std::int32_t fieldCount;
    std::int32_t formatCode;
    std::int32_t equipmentGroup;
    std::int32_t readerIndex;  // vehicle reader reports only
    std::int32_t auxHexValue;  // vehicle reader reports only
    std::int32_t auxValue2;    // vehicle reader reports only
    std::int32_t reserved0;
    std::int32_t auxValue1;  // vehicle reader reports only
    std::uint8_t rawData[kTagRawDataSize];
    std::uint8_t padding1[2];
};

static_assert(kIsFileRecord<DecodedTagRecord>);
static_assert(sizeof(DecodedTagRecord) == 408);
static_assert(offsetof(DecodedTagRecord, valid) == 0);
static_assert(offsetof(DecodedTagRecord, frameNumber) == 1);
static_assert(offsetof(DecodedTagRecord, kind) == 2);
static_assert(offsetof(DecodedTagRecord, fieldText) == 3);
static_assert(offsetof(DecodedTagRecord, fieldCount) == 224);
static_assert(offsetof(DecodedTagRecord, formatCode) == 228);
static_assert(offsetof(DecodedTagRecord, equipmentGroup) == 232);
static_assert(offsetof(DecodedTagRecord, readerIndex) == 236);
static_assert(offsetof(DecodedTagRecord, auxHexValue) == 240);
static_assert(offsetof(DecodedTagRecord, auxValue2) == 244);
static_assert(offsetof(DecodedTagRecord, reserved0) == 248);
static_assert(offsetof(DecodedTagRecord, auxValue1) == 252);
static_assert(offsetof(DecodedTagRecord, rawData) == 256);

}  // namespace core
