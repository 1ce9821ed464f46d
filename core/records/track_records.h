#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/records/record_layout.h"

namespace core {

inline constexpr int kTrackCount = 100;
inline constexpr int kPhantomTrack = 99;
inline constexpr int kYardCount = 40;
inline constexpr int kSpotCount = 100;
inline constexpr int kTrackNameSize = 11;  // up to 10 characters and a zero
inline constexpr int kSpotNameSize = 6;    // up to 5 characters and a zero
inline constexpr int kYardNameSize = 21;   // the dialogs allow up to 10 characters

// Direction in which a track is walked, stored as one byte in tracks, vehicles and track inventories.
enum OrientationCode : std::uint8_t {
    kNorthSouth = 1,
    kSouthNorth = 2,
    kWestEast = 3,
    kEastWest = 4,
};

// Spot numbering of a track: which end spot 1 is at.
enum SpotNumbering : std::uint8_t {
    kSpotsNoEnd = 1,  // a track tag without a numbering letter; always counted downward
    kSpotsFromNorthWest = 5,
    kSpotsFromSouthEast = 6,
};

// The orientation selected by a text of the orientation lists; any unknown text is "North - South".
OrientationCode OrientationFromText(std::string_view text);
// The list text of an orientation code; "North - South" for any other code.
std::string_view OrientationText(int code);

// The records below are stored as their memory images, so their layouts are part of the file formats. Every
// field sits at its natural alignment, so no packing is needed; the offsets are checked below.

// The setup of one track. Stored in "option.ads".
struct TrackRecord {
    std::uint8_t inUse;
    char name[kTrackNameSize];  // unique among the tracks in use; compared exactly
    std::uint8_t orientation;   // OrientationCode
    char aemSite[8];            // T94 location fields
    char location[11];
    char yard[3];
    char trackCode[5];
    char zone[3];
    char spotCode[3];
    char t94Comment[41];
    std::uint8_t sendEdiText;
    std::uint8_t sendT94;
    std::uint8_t sendEmail;
    std::uint8_t sendFtp;
    std::uint8_t sendMakerFtp;
    std::uint8_t sendHost;
    std::uint8_t deleteAfterSending;
    std::uint8_t reserved0;
    std::uint8_t unset0[40];
    char emailText[101];
    std::uint8_t useSpots;
    std::uint8_t autoSend;
    std::uint8_t sendExcelText;
    std::uint8_t sendEmptyTrack;
    std::uint8_t unset1[48];
};

// The live state of one track: its vehicle list and report counters. Stored in "railcar.ads".
struct TrackStatusRecord {
    std::uint8_t reserved0;
    std::uint8_t reserved1;
    std::uint8_t padding0[2];
    std::int32_t firstVehicle;  // -1 = empty
    std::int32_t lastVehicle;   // -1 = empty
    std::int32_t t94Counter;    // 0-9999
    std::int32_t pendingCount;
    std::int32_t counters[3];
    std::int32_t textCounter;   // 0-9999
    std::int32_t fileSequence;  // 0-9999
    std::int32_t reserved2[3];
    std::uint8_t unset0[52];
};

// The named spots of one track (one per working track index). Stored in "option.ads".
struct SpotCodeRecord {
    std::int32_t count;      // 0-100
    std::uint8_t numbering;  // SpotNumbering
    char names[kSpotCount][kSpotNameSize];
    std::uint8_t unset0[23];
};

// One yard. Stored in "yardtrk.ads", each followed by its 100 tracks.
struct YardRecord {
    std::uint8_t inUse;
    char name[kYardNameSize];  // unique among the yards in use; compared without regard to case
    std::uint8_t unset0[100];
};

static_assert(kIsFileRecord<TrackRecord>);
static_assert(sizeof(TrackRecord) == 288);
static_assert(offsetof(TrackRecord, inUse) == 0);
static_assert(offsetof(TrackRecord, name) == 1);
static_assert(offsetof(TrackRecord, orientation) == 12);
static_assert(offsetof(TrackRecord, aemSite) == 13);
static_assert(offsetof(TrackRecord, location) == 21);
static_assert(offsetof(TrackRecord, yard) == 32);
static_assert(offsetof(TrackRecord, trackCode) == 35);
static_assert(offsetof(TrackRecord, zone) == 40);
static_assert(offsetof(TrackRecord, spotCode) == 43);
static_assert(offsetof(TrackRecord, t94Comment) == 46);
static_assert(offsetof(TrackRecord, sendEdiText) == 87);
static_assert(offsetof(TrackRecord, sendT94) == 88);
static_assert(offsetof(TrackRecord, sendEmail) == 89);
static_assert(offsetof(TrackRecord, sendFtp) == 90);
static_assert(offsetof(TrackRecord, sendMakerFtp) == 91);
static_assert(offsetof(TrackRecord, sendHost) == 92);
static_assert(offsetof(TrackRecord, deleteAfterSending) == 93);
static_assert(offsetof(TrackRecord, reserved0) == 94);
static_assert(offsetof(TrackRecord, unset0) == 95);
static_assert(offsetof(TrackRecord, emailText) == 135);
static_assert(offsetof(TrackRecord, useSpots) == 236);
static_assert(offsetof(TrackRecord, autoSend) == 237);
static_assert(offsetof(TrackRecord, sendExcelText) == 238);
static_assert(offsetof(TrackRecord, sendEmptyTrack) == 239);
static_assert(offsetof(TrackRecord, unset1) == 240);

static_assert(kIsFileRecord<TrackStatusRecord>);
static_assert(sizeof(TrackStatusRecord) == 104);
static_assert(offsetof(TrackStatusRecord, reserved0) == 0);
static_assert(offsetof(TrackStatusRecord, reserved1) == 1);
static_assert(offsetof(TrackStatusRecord, firstVehicle) == 4);
static_assert(offsetof(TrackStatusRecord, lastVehicle) == 8);
static_assert(offsetof(TrackStatusRecord, t94Counter) == 12);
static_assert(offsetof(TrackStatusRecord, pendingCount) == 16);
static_assert(offsetof(TrackStatusRecord, counters) == 20);
static_assert(offsetof(TrackStatusRecord, textCounter) == 32);
static_assert(offsetof(TrackStatusRecord, fileSequence) == 36);
static_assert(offsetof(TrackStatusRecord, reserved2) == 40);
static_assert(offsetof(TrackStatusRecord, unset0) == 52);

static_assert(kIsFileRecord<SpotCodeRecord>);
static_assert(sizeof(SpotCodeRecord) == 628);
static_assert(offsetof(SpotCodeRecord, count) == 0);
static_assert(offsetof(SpotCodeRecord, numbering) == 4);
static_assert(offsetof(SpotCodeRecord, names) == 5);
static_assert(offsetof(SpotCodeRecord, unset0) == 605);

static_assert(kIsFileRecord<YardRecord>);
static_assert(sizeof(YardRecord) == 122);
static_assert(offsetof(YardRecord, inUse) == 0);
static_assert(offsetof(YardRecord, name) == 1);
static_assert(offsetof(YardRecord, unset0) == 22);

}  // namespace core
