#pragma once

// The inventory tests' view of the program: the Device on the test environment (testsupport::DeviceFixture),
// tags made as the RF reader delivers them (one six-bit value per byte) and handled by the program's tick.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/records/options_record.h"
#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "inventory/inventory.h"
#include "tags/tag_encoder.h"
#include "tags/tag_format.h"
#include "tests/support/device_fixture.h"

namespace inventorytest {

// The refusal a transmission with a window shows for a track sent by e-mail while no e-mail reply address is
// set up (the tests set up none); a transmission without a window refuses without a box.
inline constexpr const char* kNoEmailSetup =
    "The handheld reader is not setup to send information via email.  Go to the Setup/Email Setup menu item and "
    "enter an email reply address.";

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

// The program's Device on the test environment (testsupport::DeviceFixture), with the inventory's view of it.
struct Fixture : testsupport::DeviceFixture {
    explicit Fixture(const core::OptionsRecord& options = core::DefaultOptionsRecord()) : DeviceFixture(options) {}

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

    // One read handled by one tick of the program, a few seconds after the previous one (a vehicle's earlier
    // record is one read at an earlier second).
    void Read(const Bytes& bytes) {
        clock.AdvanceMs(3000);
        EXPECT_TRUE(ReadAndTick(bytes)) << "the raw-read queue is full";
    }

    // A tag of a format slot built by the encoder from field values; a failed build fails the test.
    Bytes Encoded(int slot, const std::vector<tags::FieldValue>& fields) const {
        const tags::EncodeResult result = tags::EncodeTagData(Device().Formats().GetTagFormatData(slot), fields);
        EXPECT_TRUE(result.ok) << result.error;
        return Bytes(result.tag.values.begin(), result.tag.values.end());
    }
    Bytes Railcar(const std::string& initial, int number) const {
        return Encoded(0, {{"Equipment Initial", initial}, {"Car Number", std::to_string(number)}});
    }

    core::Store& Store() { return Device().Store(); }
    core::RailVehicles& Vehicles() { return Store().GetVehicles(); }
    core::TrackTables& Tracks() { return Store().GetTracks(); }
    core::Settings& Settings() { return Store().GetSettings(); }
    inventory::Inventory& Inventory() { return Device().Inventory(); }
    inventory::ActiveTracks Active() { return Inventory().GetActiveTracks(); }
    std::string SlotName(int slot) { return std::string(core::TextOf(Active().trackName[slot])); }

    int TrackIndex(const std::string& name) { return Tracks().FindTrackIndex(name); }
    core::TrackRecord Track(const std::string& name) { return Tracks().GetTrackData(TrackIndex(name)); }

    // The T94 reports written for a track. Every track the inventory creates sends T94, so each transmission
    // the inventory asks for writes one: this counts the transmissions of the track.
    int T94Written(int track) { return Tracks().GetTrackStatus(track).t94Counter; }
    int T94Written(const std::string& name) { return T94Written(TrackIndex(name)); }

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
};

}  // namespace inventorytest
