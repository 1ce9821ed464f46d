#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "core/records/record_layout.h"
#include "core/store/journaled_view.h"
#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/manual_clock.h"
#include "platform/unit_id.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

// A whole store over a temp data folder with real files, a fake clock, a scripted shell and fixed unit id
// bytes. Restart() builds a fresh store over the same folder and runs the start-up load, as a new start of
// the program would. Large: always made with std::make_unique.
class StoreFixture {
  public:
    static constexpr platform::UnitId kUnitId{1, 2, 3, 4, 5, 6, 7, 8};

    explicit StoreFixture(const core::OptionsRecord& options = core::DefaultOptionsRecord())
        : options_(options), folder(dir.Path()), diag(folder, clock, shell), unitId(kUnitId) {
        Build();
    }

    static core::OptionsRecord Options(int customerCode, bool yards = false) {
        core::OptionsRecord options = core::DefaultOptionsRecord();
        options.CustomerCode = customerCode;
        options.YardsEnabled = yards ? 1 : 0;
        return options;
    }

    // A new store over the same files, with the start-up hooks given (null: none); with load, the start-up
    // load runs.
    void Restart(bool load = true, core::StoreStartUpHooks* hooks = nullptr) {
        store.reset();
        Build(hooks);
        if (load) store->LoadAtStart();
    }

    core::Settings& Settings() { return store->GetSettings(); }
    core::TrackTables& Tracks() { return store->GetTracks(); }
    core::RailVehicles& Vehicles() { return store->GetVehicles(); }
    // The store's saves: outside a save batch each is written at once.
    core::StoreFiles& Files() { return store->GetStoreFiles(); }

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
    bool LogHas(std::string_view text) const {
        const std::vector<std::string> lines = MaintLines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    bool LogHasPart(std::string_view part) const {
        for (const std::string& line : MaintLines()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    void ClearLog() const { std::filesystem::remove(dir.File("maint log.txt")); }

    // The maintenance lines of a load after a kill, less the one a kill may rightly leave: a journal group
    // whose write the kill cut short (the kernel stops a killed write at a page boundary). Gives how many
    // such lines there were in `cutShort`; any other line is damage or a repair.
    std::vector<std::string> MaintLinesAfterKill(std::size_t& cutShort) const {
        std::vector<std::string> lines = MaintLines();
        cutShort = std::erase_if(lines, [](const std::string& line) {
            return line.find(" are a group cut short; they are ignored and the ") != std::string::npos;
        });
        return lines;
    }

    // The file as the next start would load it: the data file with the journal's changes ("" when missing).
    std::string Read(const std::string& name) const {
        const core::JournaledRead read = core::JournaledFolderView(folder).Read(name, std::size_t{64} << 20);
        return read.file.status == platform::FileReadStatus::Read ? read.file.bytes : std::string();
    }
    // Puts a file in place as a person would with the program stopped: after a quit, which leaves every data
    // file whole and the journal empty.
    void Write(const std::string& name, std::string_view bytes) const {
        if (store) (void)store->CheckpointFiles();
        ASSERT_TRUE(platform::WriteFileAtomically(dir.File(name), bytes, 0600));
    }
    // Whether the next start would find the file (on disk, or made by the journal).
    bool Exists(const std::string& name) const {
        return core::JournaledFolderView(folder).Read(name, 1).file.status != platform::FileReadStatus::Missing;
    }
    mode_t ModeOf(const std::string& name) const {
        struct stat st {};
        if (::stat(dir.File(name).c_str(), &st) != 0) return 0;
        return st.st_mode & 07777;
    }

    // A fresh in-use vehicle record with a marker in its Status field.
    static core::RailVehicleRecord Vehicle(const char* track, const char* status, std::uint32_t time = 1000) {
        core::RailVehicleRecord r;
        core::RailVehicles::InitRailCarRecord(r);
        r.inUse = 1;
        core::SetText(r.track, track);
        core::SetText(r.fields[core::kFieldStatus], status);
        r.recordTime = time;
        return r;
    }

    // Puts a track in use under a name (no save).
    int DefineTrack(int index, const char* name) {
        core::TrackRecord t = Tracks().GetTrackData(index);
        t.inUse = 1;
        core::SetText(t.name, name);
        Tracks().UpdateTrackData(index, t, core::Saving::Later);
        return index;
    }

  private:
    void Build(core::StoreStartUpHooks* hooks = nullptr) {
        store = std::make_unique<core::Store>(options_, diag, folder, shell, clock, accounts, unitId, hooks, policy);
    }

    core::OptionsRecord options_;

  public:
    // How the next store built writes its files (Restart builds one).
    core::JournalPolicy policy;
    TempFolder dir;
    testsupport::ScriptedShell shell;
    platform::DataFolder folder;
    platform::ManualClock clock;
    core::Diagnostics diag;
    platform::FixedUnitId unitId;
    core::MakerAccounts accounts;  // "maker accounts.conf" as the next Restart() reads it
    std::unique_ptr<core::Store> store;
};

// Byte-wise equality of two records, with the offset of the first difference in the message.
template <typename T>
::testing::AssertionResult SameBytes(const T& a, const T& b) {
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        if (pa[i] != pb[i]) {
            return ::testing::AssertionFailure() << "first difference at byte " << i << " of " << sizeof(T);
        }
    }
    return ::testing::AssertionSuccess();
}

// Fills a record with seeded pseudo-random bytes (every byte of its image, reserved ones included).
template <typename T>
void Scramble(T& record, std::mt19937& rng) {
    auto* p = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<unsigned char>(rng() & 0xFF);
}

// Every saved block of two settings images, byte-wise (the image struct itself has padding between its
// blocks, which no file holds).
inline ::testing::AssertionResult SameSettings(const core::SettingsImage& a, const core::SettingsImage& b) {
    const struct {
        const char* name;
        ::testing::AssertionResult same;
    } blocks[] = {
        {"setup", SameBytes(a.setup, b.setup)},
        {"users", SameBytes(a.users, b.users)},
        {"ftp", SameBytes(a.ftp, b.ftp)},
        {"email", SameBytes(a.email, b.email)},
        {"contact", SameBytes(a.contact, b.contact)},
        {"host", SameBytes(a.host, b.host)},
        {"barcodeSetup", SameBytes(a.barcodeSetup, b.barcodeSetup)},
        {"barcodeTexts", SameBytes(a.barcodeTexts, b.barcodeTexts)},
        {"networkIdentity", SameBytes(a.networkIdentity, b.networkIdentity)},
        {"reportColumns", SameBytes(a.reportColumns, b.reportColumns)},
        {"bluetooth", SameBytes(a.bluetooth, b.bluetooth)},
        {"network", SameBytes(a.network, b.network)},
    };
    for (const auto& block : blocks) {
        if (!block.same) return ::testing::AssertionFailure() << block.name << ": " << block.same.message();
    }
    return ::testing::AssertionSuccess();
}

// Little-endian int32 at an offset of a file image.
inline std::int32_t Int32At(const std::string& bytes, std::size_t offset) {
    std::int32_t v = 0;
    if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}
inline void PutInt32(std::string& bytes, std::size_t offset, std::int32_t v) {
    std::memcpy(bytes.data() + offset, &v, 4);
}

}  // namespace testsupport
