#pragma once

// A whole store over a private folder, made once for a fuzzing process: each input becomes one data file
// of that folder and is loaded as the program loads it at start. The logs are folders, so the maintenance
// log never grows over millions of inputs (the refusal is not told).

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/settings/editions.h"
#include "core/store/data_files.h"
#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "platform/queued_answer_shell.h"
#include "platform/unit_id.h"

namespace fuzzing {

class FuzzStore {
  public:
    explicit FuzzStore(core::OptionsRecord options)
        : options_(options),
          root_(MakeFolder()),
          folder_(root_),
          clock_(platform::LocalTime{2025, 3, 21, 9, 5, 3}),
          diagnostics_(folder_, clock_, shell_) {
        for (const char* log : {"maint log.txt", "comm log.txt", "tag data.txt"}) {
            std::filesystem::create_directory(root_ / log);
        }
        diagnostics_.SetRefusalSink(nullptr);
        store_ = std::make_unique<core::Store>(options_, diagnostics_, folder_, shell_, clock_, core::MakerAccounts{},
                                               unitId_);
        FreshFiles();
        const auto statuses = store_->GetTracks().TrackStatusTable();
        std::copy(statuses.begin(), statuses.end(), firstStatuses_.begin());
        firstAllTracksStatus_ = store_->GetTracks().AllTracksStatusRecord();
    }
    ~FuzzStore() {
        files_.reset();
        journaled_.reset();
        store_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    FuzzStore(const FuzzStore&) = delete;
    FuzzStore& operator=(const FuzzStore&) = delete;

    static core::OptionsRecord Options(bool yards) {
        core::OptionsRecord options = core::OptionsForEdition(1);
        options.YardsEnabled = yards ? 1 : 0;
        options.NoDeviceServices = 1;
        return options;
    }

    // Writes the bytes as the data file of that name (plain writes: the fuzzer needs no power-loss safety).
    // The loads after it read the folder afresh, as a new start would.
    void Put(std::string_view name, const std::uint8_t* data, std::size_t size) {
        FreshFiles();
        const std::string path = folder_.PathOf(name);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) std::abort();
        if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
        std::fclose(file);
    }
    void Remove(std::string_view name) const { ::unlink(folder_.PathOf(name).c_str()); }

    // The track statuses as a new store has them: a load that reads only part of them (a short file) must
    // not inherit the last input's, or a fault found could not be replayed from its input alone.
    void ResetTrackStatuses() {
        std::copy(firstStatuses_.begin(), firstStatuses_.end(), store_->GetTracks().TrackStatusTable().begin());
        store_->GetTracks().AllTracksStatusRecord() = firstAllTracksStatus_;
    }

    core::Store& Get() { return *store_; }
    // The loads one by one, over the store's tables (the store itself loads only all at once, at start).
    // Only loads: the store's own saves stay the store's.
    core::DataFiles& Files() { return *files_; }

  private:
    // The data files keep what they read; each input gets its own.
    void FreshFiles() {
        files_.reset();
        journaled_ = std::make_unique<core::JournaledFiles>(diagnostics_, folder_, clock_);
        files_ = std::make_unique<core::DataFiles>(
            diagnostics_, *journaled_, store_->GetSettings(), store_->GetTracks(), store_->GetVehicles(),
            store_->GetSerialRecords(), store_->GetSetupExchange(), store_->GetOutputQueue(), folder_);
    }

    static std::filesystem::path MakeFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "aei-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }

    core::OptionsRecord options_;
    std::filesystem::path root_;
    platform::DataFolder folder_;
    platform::ManualClock clock_;
    platform::QueuedAnswerShell shell_;
    platform::FixedUnitId unitId_;
    core::Diagnostics diagnostics_;
    std::unique_ptr<core::Store> store_;
    std::unique_ptr<core::JournaledFiles> journaled_;
    std::unique_ptr<core::DataFiles> files_;
    std::array<core::TrackStatusRecord, core::kTrackCount> firstStatuses_{};
    core::TrackStatusRecord firstAllTracksStatus_{};
};

// Every walk the inventory offers over what a load left in the tables: a link the load failed to mend
// shows as a read outside a table (the sanitizer) or a walk that never ends (the fuzzer's time-out).
inline void WalkInventory(core::Store& store) {
    core::RailVehicles& vehicles = store.GetVehicles();
    core::TrackTables& tracks = store.GetTracks();
    for (int t = 0; t < core::kTrackCount; ++t) {
        if (tracks.GetTrackData(t).inUse == 1) (void)vehicles.GetTrackCarCount(t);
    }
    for (int i = 0; i < core::kRailVehicleCount; ++i) {
        if (vehicles.RailCarTable()[i].inUse != 1) continue;
        (void)vehicles.CalculatePositionOnTrack(i);
        (void)vehicles.GetCarComments(i);
    }
}

}  // namespace fuzzing
