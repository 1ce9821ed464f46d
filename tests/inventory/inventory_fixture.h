#pragma once

// A program's inventory wired to real parts: the store over a temp data folder (real data files and
// logs), the tag format table, decoder, raw-read queue and intake, a fake clock, a scripted shell, a
// recording sound and the simulated compass behind the device layer's compass. Tags are pushed into the
// raw-read queue as the RF reader delivers them (one six-bit value per byte) and handled by CommExec.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/housekeeping/device_waker.h"
#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "core/records/record_layout.h"
#include "core/settings/maker_accounts.h"
#include "core/store/store.h"
#include "devices/compass.h"
#include "inventory/inventory.h"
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
#include "tests/support/temp_folder.h"

namespace inventorytest {

class NoForwarders final : public tags::TagForwarders {
  public:
    void ForwardBluetoothTag(const core::DecodedTagRecord&) override {}
    void ForwardNetworkTag(const core::DecodedTagRecord&) override {}
};

using Bytes = std::vector<std::uint8_t>;

// A 20-character text tag (track and spot tags) as six-bit values, blank-filled.
inline Bytes TextTag(std::string text) {
    text.resize(20, ' ');
    Bytes bytes;
    for (const char c : text) bytes.push_back(static_cast<std::uint8_t>(c - 32));
    return bytes;
}

// "TRK" + letter + two digits + name (10) + spots letter + numbering letter.
inline Bytes TrackTagBytes(char letter, int number, const std::string& name, char spots = ' ', char numbering = ' ') {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", number);
    std::string padded = name;
    padded.resize(10, ' ');
    return TextTag(std::string("TRK") + letter + digits + padded + spots + numbering);
}

inline Bytes SpotTagBytes(const std::string& track, const std::string& spot) {
    std::string padded = track;
    padded.resize(10, ' ');
    std::string text = spot;
    text.resize(5, ' ');
    return TextTag("SPOT" + padded + text);
}

struct Fixture {
    explicit Fixture(core::OptionsRecord options = core::DefaultOptionsRecord())
        : folder(dir.Path()),
          diag(folder, clock, shell),
          formats(diag),
          decoder(formats, diag),
          queue(diag),
          compass(compassDevice, diag) {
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

    static core::OptionsRecord YardOptions() {
        core::OptionsRecord options = core::DefaultOptionsRecord();
        options.YardsEnabled = 1;
        return options;
    }
    static core::OptionsRecord EditionOptions(int customerCode) {
        core::OptionsRecord options = core::DefaultOptionsRecord();
        options.CustomerCode = customerCode;
        return options;
    }

    // One read handled by the intake, a few seconds after the previous one (a vehicle's earlier record is
    // one read at an earlier second).
    void Read(const Bytes& bytes) {
        clock.AdvanceMs(3000);
        tags::RawTagRead read{};
        read.inUse = 1;
        read.source = 12;
        read.encoding = tags::kEncodingSixBitBytes;
        read.readTime = platform::LocalStamp32(clock);
        std::memcpy(read.data, bytes.data(), std::min<std::size_t>(bytes.size(), tags::kRawReadDataSize - 1));
        read.length = static_cast<std::int32_t>(bytes.size());
        EXPECT_NE(queue.AddMessageRFComm(read), -1);
        intake->CommExec();
    }

    // A tag of a format slot built by the encoder from field values; a failed build fails the test.
    Bytes Encoded(int slot, const std::vector<tags::FieldValue>& fields) const {
        const tags::EncodeResult result = tags::EncodeTagData(formats.GetTagFormatData(slot), fields);
        EXPECT_TRUE(result.ok) << result.error;
        return Bytes(result.tag.values.begin(), result.tag.values.end());
    }
    Bytes Railcar(const std::string& initial, int number) const {
        return Encoded(0, {{"Equipment Initial", initial}, {"Car Number", std::to_string(number)}});
    }

    core::RailVehicles& Vehicles() { return store->GetVehicles(); }
    core::TrackTables& Tracks() { return store->GetTracks(); }
    core::Settings& Settings() { return store->GetSettings(); }
    inventory::ActiveTracks Active() const { return inventory->GetActiveTracks(); }
    std::string SlotName(int slot) const { return std::string(core::TextOf(Active().trackName[slot])); }

    int TrackIndex(const std::string& name) const { return store->GetTracks().FindTrackIndex(name); }
    core::TrackRecord Track(const std::string& name) const { return store->GetTracks().GetTrackData(TrackIndex(name)); }

    // The vehicles of a track, first to last.
    std::vector<int> OnTrack(const std::string& name) {
        std::vector<int> order;
        const int track = TrackIndex(name);
        if (track == -1) return order;
        int i = Tracks().GetTrackStatus(track).firstVehicle;
        while (i >= 0 && i < core::kRailVehicleCount && order.size() < 50) {
            order.push_back(i);
            i = Vehicles().GetRailCarData(i).nextOnTrack;
        }
        return order;
    }
    // The car numbers (field text 1) of a track's vehicles, first to last.
    std::vector<std::string> NumbersOn(const std::string& name) {
        std::vector<std::string> numbers;
        for (const int i : OnTrack(name))
            numbers.emplace_back(core::TextOf(Vehicles().GetRailCarData(i).tag.fieldText[1]));
        return numbers;
    }
    int InUseCount() {
        int n = 0;
        for (const core::RailVehicleRecord& r : Vehicles().RailCarTable()) n += r.inUse == 1 ? 1 : 0;
        return n;
    }

    // Every line of a log of the data folder.
    std::vector<std::string> LogLines(const std::string& file) const {
        std::vector<std::string> lines;
        std::istringstream in(dir.Read(file));
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    // The lines of a log that contain the text.
    std::vector<std::string> LinesWith(const std::string& file, const std::string& text) const {
        std::vector<std::string> found;
        for (const std::string& line : LogLines(file)) {
            if (line.find(text) != std::string::npos) found.push_back(line);
        }
        return found;
    }
    // The text of each message box shown, oldest first.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : shell.Boxes()) texts.push_back(box.text);
        return texts;
    }

    testsupport::TempFolder dir;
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

}  // namespace inventorytest
