#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "core/saves/store_files.h"
#include "core/settings/maker_accounts.h"
#include "core/settings/settings.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "platform/unit_id.h"
#include "tests/support/counting_store_files.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

// A settings store over a temp data folder, a fake clock, a scripted shell and fixed unit id bytes, with
// the logs reading their settings from it.
class SettingsFixture {
  public:
    // The unit id bytes {1..8} give the serial number "4146384932".
    static constexpr platform::UnitId kUnitId{1, 2, 3, 4, 5, 6, 7, 8};

    explicit SettingsFixture(const core::OptionsRecord& options = core::DefaultOptionsRecord(),
                             core::MakerAccounts accounts = {}, std::optional<platform::UnitId> id = kUnitId)
        : folder(dir.Path()),
          diag(folder, clock, shell),
          unitId(id ? platform::FixedUnitId(*id) : platform::FixedUnitId()) {
        settings = std::make_unique<core::Settings>(options, diag, shell, store, std::move(accounts), unitId);
        diag.SetSettingsSource(settings.get());
    }
    ~SettingsFixture() { diag.SetSettingsSource(nullptr); }

    // The maintenance log lines without their time stamps and line ends.
    std::vector<std::string> MaintLines() const {
        std::vector<std::string> lines;
        std::istringstream in(dir.Read("maint log.txt"));
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line.size() > 21 ? line.substr(21) : line);
        }
        return lines;
    }

    // The Data Trap line the store writes for a text and two indexes, with an empty trace.
    static std::string TrapLine(const std::string& text, int index1, int index2) {
        return "Data Trap: \"" + text + "\" index 1 = \"" + std::to_string(index1) + "\" index 2 = \"" +
               std::to_string(index2) + "\" -";
    }

    TempFolder dir;
    platform::DataFolder folder;
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    core::Diagnostics diag;
    testsupport::CountingStoreFiles store;
    platform::FixedUnitId unitId;
    std::unique_ptr<core::Settings> settings;
};

}  // namespace testsupport
