#pragma once

// The parts of a running program that the benchmarks drive, wired as the program wires them: the store over
// a data folder in /tmp (real data files with fsync, real logs), the tag format table, decoder, raw-read queue
// and intake dispatching to the inventory handlers. The clock is a fake clock so that record ages are exact.

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/housekeeping/device_waker.h"
#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "core/records/record_layout.h"
#include "core/settings/maker_accounts.h"
#include "core/store/store.h"
#include "core/store/store_files.h"
#include "core/tables/rail_vehicles.h"
#include "devices/compass.h"
#include "inventory/inventory.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "platform/power.h"
#include "platform/simulated_compass.h"
#include "platform/sound.h"
#include "platform/unit_id.h"
#include "tags/intake.h"
#include "tags/raw_read_queue.h"
#include "tags/tag_decoder.h"
#include "tags/tag_encoder.h"
#include "tags/tag_format.h"
#include "tests/support/recording_power.h"
#include "tests/support/recording_sound.h"
#include "tests/support/scripted_shell.h"

namespace bench {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir() {
        char pattern[] = "/tmp/aei-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    bool Ok() const { return !path_.empty(); }

  private:
    std::filesystem::path path_;
};

class NoForwarders final : public tags::TagForwarders {
  public:
    void ForwardBluetoothTag(const core::DecodedTagRecord&) override {}
    void ForwardNetworkTag(const core::DecodedTagRecord&) override {}
};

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

inline tags::RawTagRead MakeRead(const Bytes& bytes, std::uint32_t readTime) {
    tags::RawTagRead read{};
    read.inUse = 1;
    read.source = 12;
    read.encoding = tags::kEncodingSixBitBytes;
    read.readTime = readTime;
    std::memcpy(read.data, bytes.data(), std::min<std::size_t>(bytes.size(), tags::kRawReadDataSize - 1));
    read.length = static_cast<std::int32_t>(bytes.size());
    return read;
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

    TempDir dir;
    platform::DataFolder folder;
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    core::Diagnostics diag;
    tags::TagFormatTable formats;
};

struct Yard {
    Yard()
        : folder(dir.Path()),
          diag(folder, clock, shell),
          formats(diag),
          decoder(formats, diag),
          queue(diag),
          compass(compassDevice, diag) {
        const core::OptionsRecord options = core::DefaultOptionsRecord();
        store = std::make_unique<core::Store>(options, diag, folder, shell, clock, core::MakerAccounts{}, unitId);
        store->LoadAtStart();
        formats.BuildTagFormats(options.CustomerCode);
        waker = std::make_unique<core::DeviceWaker>(power, store->GetSettings().GetOptionsRecord());
        inventory = std::make_unique<inventory::Inventory>(*store, formats, diag, clock, shell, sound, compass);
        intake = std::make_unique<tags::Intake>(queue, formats, decoder, diag, clock,
                                                store->GetSettings().GetOptionsRecord(), *waker, inventory->Handlers(),
                                                forwarders);
        inventory->AttachIntake(*intake);
        inventory->ApplyStartValues();
    }

    // One read queued as the RF reader delivers it and handled by the intake, as one timer tick does.
    void Read(const Bytes& bytes) {
        const core::SaveBatch batch(store->GetStoreFiles());
        (void)queue.AddMessageRFComm(MakeRead(bytes, platform::LocalStamp32(clock)));
        intake->CommExec();
    }

    // Starts the track inventory of `name` with its tag (the track is created when new).
    void StartTrack(const std::string& name) { Read(TrackTag(name)); }

    // Creates the track (as a copy of an existing one, `model`) when it is not there yet; its index or -1.
    int EnsureTrack(const std::string& name, const std::string& model) {
        core::TrackTables& tracks = store->GetTracks();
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
        const Bytes bytes = RailcarTag(formats, "FILL", number);
        core::RailVehicleRecord record;
        core::RailVehicles::InitRailCarRecord(record);
        (void)decoder.DecodeTagData(bytes.data(), record.tag, tags::kEncodingSixBitBytes,
                                    static_cast<int>(bytes.size()));
        std::memcpy(record.tag.rawData, bytes.data(), std::min(bytes.size(), sizeof record.tag.rawData));
        record.inUse = 1;
        core::SetText(record.track, track.c_str());
        record.orientation = core::kSouthNorth;
        record.flags[core::kFlagFromTagRead] = 1;
        record.recordTime = platform::LocalStamp32(clock) - age;
        (void)store->GetVehicles().AddRailCarData(record, !track.empty());
    }

    int InUseCount() const {
        int n = 0;
        for (const core::RailVehicleRecord& r : store->GetVehicles().RailCarTable()) n += r.inUse == 1 ? 1 : 0;
        return n;
    }
    // The index a new vehicle takes: the lowest free one (-1 when the table is full).
    int LowestFreeIndex() const {
        const auto table = store->GetVehicles().RailCarTable();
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

    TempDir dir;
    platform::DataFolder folder;
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    testsupport::RecordingSound sound;
    testsupport::RecordingPower power;
    platform::FixedUnitId unitId;
    core::Diagnostics diag;
    tags::TagFormatTable formats;
    tags::TagDecoder decoder;
    tags::RawReadQueue queue;
    platform::SimulatedCompass compassDevice;
    devices::Compass compass;
    NoForwarders forwarders;
    std::unique_ptr<core::Store> store;
    std::unique_ptr<core::DeviceWaker> waker;
    std::unique_ptr<inventory::Inventory> inventory;
    std::unique_ptr<tags::Intake> intake;
};

// Fills the table with `count` vehicles spread over `trackCount` tracks named "T01"... (each a copy of the
// track `model`, which must exist), all fresh; one vehicle file write at the end.
inline void FillTracks(Yard& yard, int count, int trackCount, const std::string& model) {
    const core::SaveBatch batch(yard.store->GetStoreFiles());
    std::vector<std::string> names;
    for (int t = 1; t <= trackCount; ++t) {
        char name[8];
        std::snprintf(name, sizeof name, "T%02d", t);
        names.emplace_back(name);
        (void)yard.EnsureTrack(name, model);
    }
    for (int i = 0; i < count; ++i) yard.AddVehicle(100000 + i, names[static_cast<std::size_t>(i % trackCount)], 3600);
}

}  // namespace bench
