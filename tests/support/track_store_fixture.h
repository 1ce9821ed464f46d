#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "core/records/record_layout.h"
#include "core/saves/store_files.h"
#include "core/settings/settings.h"
#include "core/tables/rail_vehicles.h"
#include "core/tables/track_tables.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "platform/unit_id.h"
#include "tests/support/counting_store_files.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

// One Data Trap line of the maintenance log.
struct TrapEntry {
    std::string text;
    int index1 = 0;
    int index2 = 0;
};

// The inventory store's tables over a temp data folder, a fake clock, a scripted shell and counting saves.
// Large: always made with std::make_unique.
class TrackStoreFixture {
  public:
    explicit TrackStoreFixture(const core::OptionsRecord& options = core::DefaultOptionsRecord())
        : folder(dir.Path()), diag(folder, clock, shell) {
        settings = std::make_unique<core::Settings>(options, diag, shell, files, core::MakerAccounts{}, unitId);
        diag.SetSettingsSource(settings.get());
        tracks = std::make_unique<core::TrackTables>(diag, *settings, files);
        vehicles = std::make_unique<core::RailVehicles>(diag, *settings, *tracks, files, shell, clock);
    }
    ~TrackStoreFixture() { diag.SetSettingsSource(nullptr); }

    static core::OptionsRecord YardOptions() {
        core::OptionsRecord options = core::DefaultOptionsRecord();
        options.YardsEnabled = 1;
        return options;
    }

    // Every Data Trap of the maintenance log, oldest first.
    std::vector<TrapEntry> Traps() const {
        std::vector<TrapEntry> traps;
        std::istringstream in(dir.Read("maint log.txt"));
        std::string line;
        const std::string_view mark = "Data Trap: \"";
        while (std::getline(in, line)) {
            const std::size_t at = line.find(mark);
            if (at == std::string::npos) continue;
            TrapEntry trap;
            const std::size_t textStart = at + mark.size();
            const std::size_t textEnd = line.find("\" index 1 = \"", textStart);
            if (textEnd == std::string::npos) continue;
            trap.text = line.substr(textStart, textEnd - textStart);
            const std::size_t i1 = textEnd + std::string_view("\" index 1 = \"").size();
            trap.index1 = std::stoi(line.substr(i1));
            const std::size_t i2 = line.find("index 2 = \"", i1);
            if (i2 != std::string::npos)
                trap.index2 = std::stoi(line.substr(i2 + std::string_view("index 2 = \"").size()));
            traps.push_back(trap);
        }
        return traps;
    }
    std::vector<std::string> TrapTexts() const {
        std::vector<std::string> texts;
        for (const TrapEntry& t : Traps()) texts.push_back(t.text);
        return texts;
    }
    void ClearLog() const { std::filesystem::remove(dir.File("maint log.txt")); }

    // Puts a track in use under a name in the working table (no save counted).
    int DefineTrack(int index, const char* name) {
        core::TrackRecord t = tracks->GetTrackData(index);
        t.inUse = 1;
        core::SetText(t.name, name);
        tracks->UpdateTrackData(index, t, core::Saving::Later);
        return index;
    }

    // A fresh in-use vehicle record on a track (empty for none), recorded at a time.
    static core::RailVehicleRecord Vehicle(const char* track, std::uint32_t time = 1000) {
        core::RailVehicleRecord r;
        core::RailVehicles::InitRailCarRecord(r);
        r.inUse = 1;
        core::SetText(r.track, track);
        r.recordTime = time;
        return r;
    }

    // Adds vehicles to a track in order; returns their indexes.
    std::vector<int> AddOnTrack(const char* track, int count, std::uint32_t time = 1000) {
        std::vector<int> added;
        for (int i = 0; i < count; ++i) added.push_back(vehicles->AddRailCarData(Vehicle(track, time), true));
        return added;
    }

    // The vehicle list of a working track, first to last, following the links (at most the table size).
    std::vector<int> TrackOrder(int track) const {
        std::vector<int> order;
        int i = tracks->GetTrackStatus(track).firstVehicle;
        const auto table = vehicles->RailCarTable();
        while (i >= 0 && i < core::kRailVehicleCount && order.size() < core::kRailVehicleCount) {
            order.push_back(i);
            i = table[i].nextOnTrack;
        }
        return order;
    }

    int LastVehicleIndex() const { return settings->GetSetupRecord().LastVehicleIndex; }

    TempFolder dir;
    platform::DataFolder folder;
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    core::Diagnostics diag;
    testsupport::CountingStoreFiles files;
    platform::FixedUnitId unitId;
    std::unique_ptr<core::Settings> settings;
    std::unique_ptr<core::TrackTables> tracks;
    std::unique_ptr<core::RailVehicles> vehicles;
};

}  // namespace testsupport
