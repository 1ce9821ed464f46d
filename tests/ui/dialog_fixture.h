#pragma once

// The program's Device on the test environment (testsupport::DeviceFixture, its scripted shell answering the
// dialogs) with the inventory, vehicle, send and message dialogs on it, and the store's view of tracks and
// vehicles that the dialog tests check.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/records/options_record.h"
#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "platform/clock.h"
#include "tags/tag_format.h"
#include "tags/vehicle_record_identity.h"
#include "tests/support/device_fixture.h"
#include "tests/ui/dialog_store_setup.h"
#include "ui/window/dialog_commands.h"

namespace uitest {

struct DialogFixture : testsupport::DeviceFixture {
    explicit DialogFixture(const core::OptionsRecord& options = core::DefaultOptionsRecord())
        : DeviceFixture(options), options(options), commands(std::make_unique<ui::DialogCommands>(Device())) {}

    static core::OptionsRecord Options(int customerCode, int yards = 0) {
        core::OptionsRecord options = core::DefaultOptionsRecord();
        options.CustomerCode = static_cast<std::uint8_t>(customerCode);
        options.YardsEnabled = static_cast<std::uint8_t>(yards);
        return options;
    }

    ui::InventoryDialogs& Dialogs() { return commands->Dialogs(); }
    ui::DialogState& State() { return Dialogs().State(); }
    core::Store& Store() { return Device().Store(); }
    core::RailVehicles& Vehicles() { return Store().GetVehicles(); }
    core::TrackTables& Tracks() { return Store().GetTracks(); }
    core::Settings& Settings() { return Store().GetSettings(); }

    int AddTrack(const std::string& name, std::uint8_t orientation = core::kWestEast) {
        return StoreTrack(Device(), name, orientation);
    }
    int AddCar(const std::string& track, const std::string& initial, const std::string& number) {
        return StoreCar(Device(), clock, track, initial, number);
    }

    std::string Id(int vehicle) {
        return tags::GetCarID(Device().Formats(), Device().Diagnostics(), Vehicles().GetRailCarData(vehicle));
    }

    // The vehicles of a track first to last, checking that the previous links lead back the same way and that
    // the status's first and last are the ends.
    std::vector<int> OnTrack(int track) {
        std::vector<int> order;
        const core::TrackStatusRecord status = Tracks().GetTrackStatus(track);
        int previous = -1;
        for (int i = status.firstVehicle; i >= 0 && i < core::kRailVehicleCount && order.size() < 300;
             i = Vehicles().GetRailCarData(i).nextOnTrack) {
            EXPECT_EQ(Vehicles().GetRailCarData(i).prevOnTrack, previous) << "the list's links disagree at " << i;
            order.push_back(i);
            previous = i;
        }
        EXPECT_EQ(status.lastVehicle, previous) << "the track's last is not the end of its list";
        return order;
    }
    std::vector<std::string> IdsOn(int track) {
        std::vector<std::string> ids;
        for (const int vehicle : OnTrack(track)) ids.push_back(Id(vehicle));
        return ids;
    }
    int InUseCount() {
        int n = 0;
        for (const core::RailVehicleRecord& r : Vehicles().RailCarTable()) n += r.inUse == 1 ? 1 : 0;
        return n;
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : shell.Boxes()) texts.push_back(box.text);
        return texts;
    }
    std::vector<std::string> DialogNames() const {
        std::vector<std::string> names;
        for (const auto& dialog : shell.Dialogs()) names.push_back(dialog.request.name);
        return names;
    }
    // The dialogs shown under that name, in order.
    std::vector<platform::DialogRequest> Shown(const std::string& name) const {
        std::vector<platform::DialogRequest> shown;
        for (const auto& dialog : shell.Dialogs()) {
            if (dialog.request.name == name) shown.push_back(dialog.request);
        }
        return shown;
    }
    static const platform::DialogControl* Control(const platform::DialogRequest& request, const std::string& label) {
        for (const auto& control : request.controls) {
            if (control.label == label) return &control;
        }
        return nullptr;
    }
    static std::string Value(const platform::DialogRequest& request, const std::string& label) {
        const platform::DialogControl* control = Control(request, label);
        return control ? control->value : "<none>";
    }
    static std::vector<std::string> Choices(const platform::DialogRequest& request, const std::string& label) {
        const platform::DialogControl* control = Control(request, label);
        return control ? control->choices : std::vector<std::string>{"<none>"};
    }

    // Queues a tap on a list line (the list's label is the answer) or a button, with fills before it.
    void Tap(const std::string& list, const std::string& line) {
        shell.QueueFill(list, line);
        shell.QueueAnswer(list);
    }
    void Press(const std::string& button) { shell.QueueAnswer(button); }
    void Choose(const std::string& list, const std::string& line, const std::string& button) {
        shell.QueueFill(list, line);
        shell.QueueAnswer(button);
    }

    // The program as it would start again from the data folder as it is on disk now (a copy of it, as after a
    // power loss: nothing is saved first).
    struct Restarted {
        testsupport::TempFolder copy;
        std::unique_ptr<program::Device> device;
    };
    std::unique_ptr<Restarted> RestartFromDisk() {
        auto restarted = std::make_unique<Restarted>();
        std::filesystem::copy(
            dir.Path(), restarted->copy.Path(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        restarted->device =
            std::make_unique<program::Device>(Environment(), program::DeviceConfig{restarted->copy.Path(), options});
        restarted->device->Start();
        return restarted;
    }

    core::OptionsRecord options;
    std::unique_ptr<ui::DialogCommands> commands;
};

}  // namespace uitest
