#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "program/device.h"
#include "tests/support/device_fixture.h"
#include "ui/dialogs/setup/setup_commands.h"

namespace setuptest {

using Fill = std::pair<std::string, std::string>;

// The program on a fresh data folder with its scripted shell, for the setup dialogs: answers queued as a
// clerk would give them, and what the dialogs showed and stored.
struct SetupFixture {
    explicit SetupFixture(const core::OptionsRecord& options = core::DefaultOptionsRecord())
        : f(std::make_unique<testsupport::DeviceFixture>(options)) {}

    program::Device& Device() { return f->Device(); }
    testsupport::ScriptedShell& Shell() { return f->shell; }
    core::Settings& Settings() { return Device().Store().GetSettings(); }
    core::TrackTables& Tracks() { return Device().Store().GetTracks(); }

    // The next dialog gets these values and is closed with the button.
    void Answer(const std::string& button, const std::vector<Fill>& fills = {}) {
        for (const Fill& fill : fills) Shell().QueueFill(fill.first, fill.second);
        Shell().QueueAnswer(button);
    }
    // Runs a menu command of the Setup menu; every answer queued for it must have been taken.
    void Command(int id) {
        ASSERT_TRUE(ui::setup::RunSetupCommand(Device(), id)) << id;
        EXPECT_EQ(Shell().PendingAnswers(), 0u) << "answers left over after command " << id;
    }

    // A password set and the setup locked, as the lock command leaves it; the lock's box is forgotten.
    void LockWithPassword(const std::string& password) {
        core::SetupRecord setup = Settings().GetSetupRecord();
        core::SetText(setup.SetupPassword, password.c_str());
        Settings().UpdateSetupRecord(setup);
        Settings().Lock().LockSetup();
        Shell().ClearBoxes();
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : f->shell.Boxes()) texts.push_back(box.text);
        return texts;
    }
    std::vector<std::string> BoxCaptions() const {
        std::vector<std::string> captions;
        for (const auto& box : f->shell.Boxes()) captions.push_back(box.caption);
        return captions;
    }
    std::vector<std::string> DialogNames() const {
        std::vector<std::string> names;
        for (const auto& dialog : f->shell.Dialogs()) names.push_back(dialog.request.name);
        return names;
    }
    // The control of that label in the last dialog of that name that was shown.
    platform::DialogControl Shown(const std::string& dialog, const std::string& label) const {
        const auto dialogs = f->shell.Dialogs();
        for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
            if (it->request.name != dialog) continue;
            for (const platform::DialogControl& control : it->request.controls) {
                if (control.label == label) return control;
            }
        }
        ADD_FAILURE() << "no control \"" << label << "\" in a dialog \"" << dialog << "\"";
        return {};
    }

    std::string File(const std::string& name) const { return f->dir.Read(name); }
    // The maintenance log and the communication log as one text.
    std::string Logs() const { return File("maint log.txt") + File("comm log.txt"); }

    std::unique_ptr<testsupport::DeviceFixture> f;
};

// The settings as the next start finds them: a second program read from the same data folder.
inline std::unique_ptr<program::Device> Restarted(SetupFixture& s) {
    auto device = std::make_unique<program::Device>(s.f->Environment(),
                                                    program::DeviceConfig{s.f->dir.Path(), s.Device().Options()});
    device->Start();
    return device;
}

}  // namespace setuptest
