#pragma once

// The program the benchmarks drive: its own wiring (program::Device) on the test environment of
// testsupport::DeviceFixture, over a data folder in the temp folder (real data files with fsync, real logs).
// The clock is a manual clock so that record ages are exact.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "core/records/record_layout.h"
#include "core/saves/store_files.h"
#include "core/store/data_files.h"
#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "tags/tag_decoder.h"
#include "tags/tag_encoder.h"
#include "tags/tag_format.h"
#include "tests/support/device_fixture.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"

namespace bench {

using Bytes = std::vector<std::uint8_t>;

// The 20 six-bit values of a tag built by the encoder; empty when the values cannot be encoded.
inline Bytes EncodedTag(const tags::TagFormatTable& formats, int slot, const std::vector<tags::FieldValue>& fields) {
    const tags::EncodeResult result = tags::EncodeTagData(formats.GetTagFormatData(slot), fields);
    if (!result.ok) {
        std::fprintf(stderr, "aei-bench: cannot encode a tag of slot %d: %s\n", slot, result.error.c_str());
        return {};
    }
    return Bytes(result.tag.values.begin(), result.tag.values.end());
}

inline Bytes RailcarTag(const tags::TagFormatTable& formats, const std::string& initial, int number) {
    return EncodedTag(formats, 0, {{"Equipment Initial", initial}, {"Car Number", std::to_string(number)}});
}

// "TRK" + orientation letter + two digits + name (10) + spots letter + numbering letter, blank-filled.
inline Bytes TrackTag(const std::string& name) {
    std::string text = "TRKS01" + name;
    text.resize(20, ' ');
    Bytes bytes;
    for (const char c : text) bytes.push_back(static_cast<std::uint8_t>(c - 32));
    return bytes;
}

// The tag format table alone (with the logs it reports to in a folder of its own), to build tag texts for
// the program's script commands.
struct TagTexts {
    TagTexts() : folder(dir.Path()), diag(folder, clock, shell), formats(diag) { formats.BuildTagFormats(1); }

    // The railcar tag as the script's "hex:" argument: one six-bit value per byte.
    std::string RailcarHex(const std::string& initial, int number) const {
        const tags::EncodeResult result = tags::EncodeTagData(
            formats.GetTagFormatData(0), {{"Equipment Initial", initial}, {"Car Number", std::to_string(number)}});
        return result.ok ? result.tag.HexText() : std::string();
    }

    testsupport::TempFolder dir;
    platform::DataFolder folder;
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    ui::ShellInventoryForms forms{shell};
    core::Diagnostics diag;
    tags::TagFormatTable formats;
};

// The program on a fresh data folder, started, with the edition's default options; its data files saved as
// the journal policy says.
struct Yard : testsupport::DeviceFixture {
    explicit Yard(const core::JournalPolicy& journal = {})
        : testsupport::DeviceFixture(core::DefaultOptionsRecord(), kStart, journal) {}

    core::Store& Store() { return Device().Store(); }
    const tags::TagFormatTable& Formats() const { return Device().Formats(); }

    // The loads of the data files on the program's own tables, for the benchmarks of the start-up load (the
    // program itself loads only inside Store::LoadAtStart).
    core::DataFiles& Loads() {
        if (!loads_) {
            core::Store& store = Store();
            loads_ = std::make_unique<core::DataFiles>(Device().Diagnostics(), store.GetJournaledFiles(),
                                                       store.GetSettings(), store.GetTracks(), store.GetVehicles(),
                                                       store.GetSerialRecords(), store.GetSetupExchange(),
                                                       store.GetOutputQueue(), Device().Folder());
        }
        return *loads_;
    }

    // One read queued as the RF reader delivers it and handled by one timer tick of the program.
    void Read(const Bytes& bytes) { (void)ReadAndTick(bytes); }

    // Starts the track inventory of `name` with its tag (the track is created when new).
    void StartTrack(const std::string& name) { Read(TrackTag(name)); }

    // Creates the track (as a copy of an existing one, `model`) when it is not there yet; its index or -1.
    int EnsureTrack(const std::string& name, const std::string& model) {
        core::TrackTables& tracks = Store().GetTracks();
        const int existing = tracks.FindTrackIndex(name);
        if (existing != -1) return existing;
        core::TrackRecord track = tracks.GetTrackData(tracks.FindTrackIndex(model));
        core::SetText(track.name, name.c_str());
        core::TrackStatusRecord status;
        std::memset(&status, 0, sizeof status);
        status.firstVehicle = -1;
        status.lastVehicle = -1;
        return tracks.AddTrackData(track, status);
    }

    // Adds a railcar record as a tag read makes it, `age` seconds old, on `track` (empty: on no track).
    // The caller holds a save batch, so that a whole fill writes the vehicle file once.
    void AddVehicle(int number, const std::string& track, std::uint32_t age) {
        const Bytes bytes = RailcarTag(Formats(), "FILL", number);
        core::RailVehicleRecord record;
        core::RailVehicles::InitRailCarRecord(record);
        (void)Device().Decoder().DecodeTagData(bytes.data(), record.tag, tags::kEncodingSixBitBytes,
                                               static_cast<int>(bytes.size()));
        std::memcpy(record.tag.rawData, bytes.data(), std::min(bytes.size(), sizeof record.tag.rawData));
        record.inUse = 1;
        core::SetText(record.track, track.c_str());
        record.orientation = core::kSouthNorth;
        record.flags[core::kFlagFromTagRead] = 1;
        record.recordTime = platform::LocalStamp32(clock) - age;
        (void)Store().GetVehicles().AddRailCarData(record, !track.empty());
    }

    // Whether a vehicle in the table was read from the tag (its raw data begins with the tag's values).
    bool HasVehicleOf(const Bytes& tag) {
        for (const core::RailVehicleRecord& r : Store().GetVehicles().RailCarTable()) {
            if (r.inUse == 1 &&
                std::memcmp(r.tag.rawData, tag.data(), std::min(tag.size(), sizeof r.tag.rawData)) == 0) {
                return true;
            }
        }
        return false;
    }

    int InUseCount() {
        int n = 0;
        for (const core::RailVehicleRecord& r : Store().GetVehicles().RailCarTable()) n += r.inUse == 1 ? 1 : 0;
        return n;
    }
    // The index a new vehicle takes: the lowest free one (-1 when the table is full).
    int LowestFreeIndex() {
        const auto table = Store().GetVehicles().RailCarTable();
        for (int i = 0; i < core::kRailVehicleCount; ++i) {
            if (table[i].inUse != 1) return i;
        }
        return -1;
    }
    std::uintmax_t FileSize(const std::string& name) const {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(dir.Path() / name, error);
        return error ? 0 : size;
    }

  private:
    std::unique_ptr<core::DataFiles> loads_;
};

// What a program built on a data folder of the caller's needs from its front end, as the test environment
// gives it (the benchmark of the start-up builds one program after another on copied folders).
struct StartEnvironment {
    program::DeviceEnvironment Environment() {
        return program::DeviceEnvironment{clock,         shell, sound,   power,  unitId, hostIdentity,
                                          compassDevice, rfid,  scanner, events, forms};
    }

    platform::ManualClock clock{testsupport::DeviceFixture::kStart};
    testsupport::ScriptedShell shell;
    ui::ShellInventoryForms forms{shell};
    testsupport::RecordingSound sound;
    testsupport::RecordingPower power;
    platform::FixedUnitId unitId{testsupport::DeviceFixture::kUnitId};
    platform::FixedHostIdentity hostIdentity{platform::HostIdentity{true, true, "HANDHELD1", "192.168.1.50"}};
    platform::SimulatedCompass compassDevice;
    platform::SimulatedRfid rfid{clock};
    platform::SimulatedScanner scanner;
    platform::UiEventQueue events;
};

// Fills the table with `count` vehicles spread over `trackCount` tracks named "T01"... (each a copy of the
// track `model`, which must exist), all fresh; one vehicle file write at the end.
inline void FillTracks(Yard& yard, int count, int trackCount, const std::string& model) {
    const core::SaveBatch batch(yard.Store().GetStoreFiles());
    std::vector<std::string> names;
    for (int t = 1; t <= trackCount; ++t) {
        char name[16];
        std::snprintf(name, sizeof name, "T%02d", t);
        names.emplace_back(name);
        (void)yard.EnsureTrack(name, model);
    }
    for (int i = 0; i < count; ++i) yard.AddVehicle(100000 + i, names[static_cast<std::size_t>(i % trackCount)], 3600);
}

}  // namespace bench
