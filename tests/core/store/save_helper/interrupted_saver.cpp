// The child program of interrupted_save_slow_test: opens the store of a data folder as the program does at
// start, then saves a growing inventory without pause until it is killed. Every step writes each data file:
// vehicle k is added on track "201" (with a comment when k is a multiple of 3), its serial record gets the
// byte k % 251, the contact company becomes "save k" and yard 0 is renamed "Y<k>".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "platform/unit_id.h"
#include "tests/support/scripted_shell.h"

namespace {

core::SerialFileRecord SerialOf(int vehicle) {
    core::SerialFileRecord record;
    std::memset(record.bytes, vehicle % 251, sizeof record.bytes);
    return record;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: interrupted_saver DATA_FOLDER\n");
        return 2;
    }
    platform::DataFolder folder(argv[1]);
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    core::Diagnostics diagnostics(folder, clock, shell);
    platform::FixedUnitId unitId;
    core::OptionsRecord options = core::DefaultOptionsRecord();
    options.YardsEnabled = 1;
    auto store =
        std::make_unique<core::Store>(options, diagnostics, folder, shell, clock, core::MakerAccounts{}, unitId);
    store->LoadAtStart();

    core::TrackTables& tracks = store->GetTracks();
    core::RailVehicles& vehicles = store->GetVehicles();
    core::Settings& settings = store->GetSettings();
    core::StoreFiles& files = store->GetStoreFiles();  // no batch: every save is written at once
    if (tracks.FindTrackIndex("201") != 0) {
        core::TrackRecord track = tracks.GetTrackData(0);
        track.inUse = 1;
        core::SetText(track.name, "201");
        tracks.UpdateTrackData(0, track, core::Saving::Now);
    }
    int next = 0;
    while (next < core::kRailVehicleCount && vehicles.RailCarTable()[next].inUse == 1) ++next;
    // What a kill may have cut off the newest vehicle's step: its comment and its serial record.
    // The serial file is brought level with the vehicles before the next vehicle is added: a kill right after
    // that vehicle's save must still leave at most one serial record missing.
    for (int i = 0; i < next; ++i) store->GetSerialRecords().UpdateSerialFileRecord(i, SerialOf(i));
    if (next > 0) files.SaveSerialFile();
    if (next > 0 && (next - 1) % 3 == 0 && vehicles.AreCarComments(next - 1) == 0) {
        if (vehicles.SetCarComments(next - 1, "c" + std::to_string(next - 1)) != 1) return 4;
        files.SaveRailCarFile();
    }

    // Tells the test that the start-up is over and the stream of saves begins, so that its kills land in the
    // saves however slowly the start-up ran.
    std::fputc('S', stdout);
    std::fflush(stdout);

    // Short of a full table, so that no vehicle is ever removed to make room.
    constexpr int kVehicles = 1990;
    for (;;) {
        // Once every vehicle is there, the saves go on as the last vehicle's step: a step names only a
        // vehicle that is in the files.
        const int step = std::min(next, kVehicles - 1);
        if (next < kVehicles) {
            core::RailVehicleRecord r;
            core::RailVehicles::InitRailCarRecord(r);
            r.inUse = 1;
            core::SetText(r.track, "201");
            core::SetText(r.fields[core::kFieldStatus], ("V" + std::to_string(next)).c_str());
            r.recordTime = static_cast<std::uint32_t>(1000 + next);
            const int index = vehicles.AddRailCarData(r, true);
            if (index != next) return 3;
            if (next % 3 == 0) {
                if (vehicles.SetCarComments(next, "c" + std::to_string(next)) != 1) return 4;
                files.SaveRailCarFile();
            }
            store->GetSerialRecords().UpdateSerialFileRecord(next, SerialOf(next));
            files.SaveSerialFile();
        }
        core::ContactInformation contact = settings.GetContactInformation();
        core::SetText(contact.company, ("save " + std::to_string(step)).c_str());
        settings.UpdateContactInformation(contact);
        core::YardRecord yard = tracks.GetYardData(0);
        yard.inUse = 1;
        core::SetText(yard.name, ("Y" + std::to_string(step)).c_str());
        tracks.UpdateYardData(0, yard, core::Saving::Now);
        if (next < kVehicles) ++next;
    }
}
