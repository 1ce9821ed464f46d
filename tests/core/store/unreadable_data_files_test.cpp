#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/store/data_file_images.h"
#include "core/store/data_files.h"
#include "core/store/setup_exchange.h"
#include "tests/support/store_fixture.h"

// Data files that are there but are not files the store can read: unreadable ones, FIFOs, devices, folders
// and endless files in their place. None may block or exhaust the program, and none that holds the clerk's
// data may be lost.
namespace {

using testsupport::StoreFixture;

namespace fs = std::filesystem;

const std::vector<std::string> kEveryFile = {"option.ads",  "importsetup.ads", "railcar.ads",
                                             "yardtrk.ads", "yardstatus.ads",  "serialdata.ads"};

// A device with yards enabled whose every data file is on disk: three vehicles on track "201", one yard.
std::unique_ptr<StoreFixture> DeviceWithEveryFile() {
    auto f = std::make_unique<StoreFixture>(StoreFixture::Options(1, true));
    f->DefineTrack(0, "201");
    core::YardRecord yard{};
    yard.inUse = 1;
    core::SetText(yard.name, "East");
    f->Tracks().UpdateYardData(0, yard, core::Saving::Later);
    for (int i = 0; i < 3; ++i) f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "S", 1000 + i), true);
    f->store->SaveAllFilesNow();
    f->Files().SaveSerialFile();
    EXPECT_TRUE(f->store->CheckpointFiles().ok());  // as the quit leaves them
    for (const std::string& name : kEveryFile) EXPECT_TRUE(fs::is_regular_file(f->dir.File(name))) << name;
    f->ClearLog();
    return f;
}

int VehiclesInUse(StoreFixture& f) {
    const auto& table = f.Vehicles().RailCarTable();
    return static_cast<int>(std::count_if(table.begin(), table.end(), [](const auto& v) { return v.inUse == 1; }));
}

// Counts the lines instead of only looking for one, so that a test can show that a message was
// logged exactly once and not at every save.
int LogLinesWith(StoreFixture& f, const std::string& part) {
    const std::vector<std::string> lines = f.MaintLines();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; }));
}

// The file stays where it is but cannot be opened: a link to itself. (The tests run as root, who reads past
// any permission; the reader's own tests show the same with real permissions as an unprivileged user.)
void MakeUnopenable(StoreFixture& f, const std::string& name) {
    // The real contents wait under the name with ".real". The link's target is the bare file name,
    // which is resolved in the link's own folder and so leads back to the link; opening it fails
    // with the "too many levels" error.
    fs::rename(f.dir.File(name), f.dir.File(name + ".real"));
    fs::create_symlink(name, f.dir.File(name));
}
void MakeOpenableAgain(StoreFixture& f, const std::string& name) {
    // Removes the link itself, not what it points to, and then puts the untouched contents back
    // under the old name.
    fs::remove(f.dir.File(name));
    fs::rename(f.dir.File(name + ".real"), f.dir.File(name));
}

TEST(UnreadableDataFilesTest, AFileThatCannotBeReadIsNeitherLoadedNorSavedOverNorAreTheFilesThatBelongWithIt) {
    const struct {
        std::string unreadable;
        std::vector<std::string> keptAsTheyAre;  // besides the unreadable file itself
        std::string contents;
    } cases[] = {
        {"option.ads", {"importsetup.ads"}, "settings, tracks and spots"},
        {"railcar.ads", {"serialdata.ads", "yardstatus.ads"}, "vehicles and track lists"},
        {"yardtrk.ads", {"yardstatus.ads"}, "yards and their tracks"},
        {"yardstatus.ads", {}, "yards' track lists"},
        {"serialdata.ads", {}, "serial numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unreadable);
        auto f = DeviceWithEveryFile();
        std::map<std::string, std::string> before;
        for (const std::string& name : kEveryFile) before[name] = f->Read(name);
        MakeUnopenable(*f, c.unreadable);
        f->Restart();

        const std::string cause = "Too many levels of symbolic links";
        EXPECT_EQ(LogLinesWith(
                      *f, "Could not read " + c.unreadable + " (" + cause + "); it is not loaded and not saved over"),
                  1);
        ASSERT_EQ(f->store->LoadProblems().size(), 1u);
        const std::string& problem = f->store->LoadProblems()[0];
        EXPECT_EQ(problem.rfind("The data file " + c.unreadable + " cannot be read (" + cause + "). The " + c.contents +
                                    " in it are not loaded",
                                0),
                  0u)
            << problem;
        for (const std::string& kept : c.keptAsTheyAre) {
            if (kept != "importsetup.ads") {
                EXPECT_NE(problem.find(kept), std::string::npos) << problem;
            }
        }

        // The clerk goes on working: every other file is saved anew (removed first to see it come back), the
        // unreadable one and those that belong with it are left as they are, each said once in the log.
        const auto kept = [&](const std::string& name) {
            return name == c.unreadable ||
                   std::find(c.keptAsTheyAre.begin(), c.keptAsTheyAre.end(), name) != c.keptAsTheyAre.end();
        };
        for (const std::string& name : kEveryFile) {
            if (!kept(name)) fs::remove(f->dir.File(name));
        }
        for (int round = 0; round < 2; ++round) {
            f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "new", 2000 + round), true);
            f->store->SaveAllFilesNow();
            f->Files().SaveSerialFile();
        }
        EXPECT_TRUE(f->store->CheckpointFiles().ok());  // the quit writes every file it may whole
        EXPECT_TRUE(fs::is_symlink(f->dir.File(c.unreadable)));
        for (const std::string& name : kEveryFile) {
            if (name == c.unreadable) continue;
            if (kept(name)) {
                EXPECT_EQ(f->Read(name), before[name]) << name << " was saved over";
            } else {
                EXPECT_TRUE(f->Exists(name)) << name << " was not saved";
            }
        }
        for (const std::string& name : kEveryFile) {
            if (name == "importsetup.ads") continue;  // only ever written after the settings file
            EXPECT_EQ(
                LogLinesWith(*f, name + " not saved: it is kept as it is while " + c.unreadable + " cannot be read"),
                kept(name) ? 1 : 0)
                << name;
        }

        // Readable again: the next start loads it whole, tells of no problem and saves it again.
        MakeOpenableAgain(*f, c.unreadable);
        EXPECT_EQ(f->Read(c.unreadable), before[c.unreadable]);
        f->Restart();
        EXPECT_TRUE(f->store->LoadProblems().empty());
        if (c.unreadable == "railcar.ads") {
            EXPECT_EQ(VehiclesInUse(*f), 3);
        }
        fs::remove(f->dir.File(c.unreadable));
        f->store->SaveAllFilesNow();
        f->Files().SaveSerialFile();
        EXPECT_TRUE(f->store->CheckpointFiles().ok());
        EXPECT_TRUE(fs::is_regular_file(f->dir.File(c.unreadable)));
    }
}

TEST(UnreadableDataFilesTest, AFifoADeviceOrAFolderInPlaceOfADataFileIsNotReadAndIsNoProblemToShow) {
    // Every intruder is tried in place of every file below, nine combinations in all. A save can
    // put a regular file in place of a FIFO or a link, but not in place of a folder, where it has
    // to fail with a log line.
    const struct {
        const char* what;
        std::function<void(const std::string& path)> make;
        bool saveReplacesIt;
    } intruders[] = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, true},
        {"link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, true},
        {"folder", [](const std::string& path) { fs::create_directory(path); }, false},
    };
    const struct {
        std::string name;
        const char* saveFailure;
    } files[] = {
        {"railcar.ads", "Could not open railcar.ads file"},
        {"option.ads", "Could not open option file"},
        {"serialdata.ads", "Could not open serialdata.ads file"},
    };
    for (const auto& intruder : intruders) {
        for (const auto& file : files) {
            SCOPED_TRACE(std::string(intruder.what) + " as " + file.name);
            auto f = DeviceWithEveryFile();
            fs::remove(f->dir.File(file.name));
            intruder.make(f->dir.File(file.name));
            f->Restart();  // a FIFO must not block the start, nor /dev/zero fill the memory
            EXPECT_TRUE(f->LogHas(file.name + ": not a regular file (a folder, a FIFO or a device); not read"));
            // Unlike an unopenable file, these are no load problem, and the store is free to save
            // in their place.
            EXPECT_TRUE(f->store->LoadProblems().empty());
            if (file.name == "railcar.ads") {
                EXPECT_EQ(VehiclesInUse(*f), 0);
            }

            f->store->SaveAllFilesNow();
            f->Files().SaveSerialFile();
            if (intruder.saveReplacesIt) {
                // symlink_status looks at the entry itself. A link to /dev/zero that was still
                // there would fail here, as it would if the save had gone through the link into
                // the device.
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f->dir.File(file.name))));
                // The log already names the file from the first restart, so it has to be emptied
                // before the check that the second one has nothing to say about it.
                f->ClearLog();
                f->Restart();
                EXPECT_FALSE(f->LogHasPart(file.name)) << "the saved file did not load cleanly";
            } else {
                EXPECT_TRUE(f->LogHas(file.saveFailure));
            }
        }
    }
}

TEST(UnreadableDataFilesTest, OfAFileLongerThanAnyValidOneOnlyTheLargestIsRead) {
    auto f = DeviceWithEveryFile();
    const std::string image = f->Read("railcar.ads");
    // The padding alone is as long as the limit, so the file is too long whatever the image's
    // size. With an image of n bytes, n bytes at the end stay unread, and the three vehicles at
    // the front must still load.
    f->Write("railcar.ads", image + std::string(core::kRailCarFileLargest, 'x'));
    f->Restart();
    EXPECT_EQ(VehiclesInUse(*f), 3);
    EXPECT_TRUE(f->LogHas("railcar.ads: larger than any valid file (" +
                          std::to_string(image.size() + core::kRailCarFileLargest) + " bytes); only its first " +
                          std::to_string(core::kRailCarFileLargest) + " bytes read"));
    EXPECT_TRUE(f->store->LoadProblems().empty());
}

TEST(UnreadableDataFilesTest, TheFullestFilesOfEveryKindAreReadWhole) {
    // Every count at its table's size: the reads' limits must never cut a file the device can write.
    auto statuses = std::make_unique<std::array<core::TrackStatusRecord, core::kTrackCount>>();
    auto vehicles = std::make_unique<std::array<core::RailVehicleRecord, core::kRailVehicleCount>>();
    auto pool = std::make_unique<std::array<std::uint8_t, core::kCommentsPoolSize>>();
    // All vehicles are in use so that the load at the end of the test can be checked by counting
    // them.
    for (core::RailVehicleRecord& v : *vehicles) v.inUse = 1;
    pool->fill('c');
    const core::TrackStatusRecord allTracks{};
    const std::string railcar = core::BuildRailCarImage(*statuses, *vehicles, *pool, allTracks);
    EXPECT_EQ(railcar.size(), core::kFullRailCarFileSize);

    auto yards = std::make_unique<std::array<core::YardRecord, core::kYardCount>>();
    auto tracks = std::make_unique<std::array<core::TrackRecord, core::kTrackCount>>();
    // The callback hands out the same table for each yard: only the size of the image matters
    // here, not what is in it.
    const std::string yardTracks = core::BuildYardTrackImage(
        core::kYardCount, *yards, [&](int) { return std::span<const core::TrackRecord, core::kTrackCount>(*tracks); });
    EXPECT_EQ(yardTracks.size(), core::kFullYardTrackFileSize);
    const std::string yardStatuses = core::BuildYardStatusImage(
        core::kYardCount, [&](int) { return std::span<const core::TrackStatusRecord, core::kTrackCount>(*statuses); });
    EXPECT_EQ(yardStatuses.size(), core::kFullYardStatusFileSize);

    auto serials = std::make_unique<std::array<core::SerialFileRecord, core::kRailVehicleCount>>();
    EXPECT_EQ(core::BuildSerialImage(core::kRailVehicleCount, *serials).size(), core::kFullSerialFileSize);

    auto f = DeviceWithEveryFile();
    // These two are measured on files that the store itself wrote, not on images built by the
    // test.
    EXPECT_EQ(f->Read("option.ads").size(), core::kFullOptionFileSize);
    EXPECT_EQ(f->Read("importsetup.ads").size(), core::kSetupExchangeFileSize);

    // And the loads take such a file whole.
    f->Write("railcar.ads", railcar);
    f->Restart();
    // A read that cut the image short could lose vehicles, so the full count is checked together
    // with the missing "larger than" line.
    EXPECT_EQ(VehiclesInUse(*f), core::kRailVehicleCount);
    EXPECT_FALSE(f->LogHasPart("larger than any valid file"));
}

TEST(UnreadableDataFilesTest, ASetupFileFromThePcThatIsNoFileToReadIsABadFileAndStays) {
    const struct {
        const char* what;
        std::function<void(StoreFixture& f, const std::string& path)> make;
        const char* line;
    } cases[] = {
        {"unopenable", [](StoreFixture&, const std::string& path) { fs::create_symlink("exportsetup.ads", path); },
         "Could not read exportsetup.ads (Too many levels of symbolic links)"},
        {"FIFO", [](StoreFixture&, const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "exportsetup.ads: not a regular file (a folder, a FIFO or a device); not read"},
        {"link to /dev/zero", [](StoreFixture&, const std::string& path) { fs::create_symlink("/dev/zero", path); },
         "exportsetup.ads: not a regular file (a folder, a FIFO or a device); not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = DeviceWithEveryFile();
        const std::string path = f->dir.File("exportsetup.ads");
        c.make(*f, path);
        EXPECT_EQ(f->store->GetSetupExchange().LoadSetupImport(), core::kSetupImportBadFile);
        EXPECT_TRUE(f->LogHas(c.line));
        // The order matters: is_symlink looks at the link itself, while is_fifo follows it and
        // would throw on the link that leads to itself. A setup file that does load is removed, as
        // the next test shows.
        EXPECT_TRUE(fs::is_symlink(path) || fs::is_fifo(path));
        EXPECT_EQ(VehiclesInUse(*f), 3) << "a bad file changes nothing";
    }
}

TEST(UnreadableDataFilesTest, ASetupFileLongerThanAnyValidOneLoadsItsSettingsAndCountsTheRest) {
    auto f = DeviceWithEveryFile();
    // Goes 1000 bytes beyond the tail room, so the log must give the length of the whole padding
    // and not just of the part that fits into that room.
    constexpr std::size_t kPadding = core::kOlderFileTailRoom + 1000;
    // The setup file that the device writes is also accepted as one coming in, so its own copy
    // serves as the valid part.
    f->Write("exportsetup.ads", f->Read("importsetup.ads") + std::string(kPadding, '\n'));
    EXPECT_EQ(f->store->GetSetupExchange().LoadSetupImport(), core::kSetupImportLoaded);
    EXPECT_TRUE(f->LogHas("exportsetup.ads: " + std::to_string(kPadding) + " bytes after loc011 not read"));
    // Extra bytes do not make it a bad file: it counts as loaded and is taken away.
    EXPECT_FALSE(f->Exists("exportsetup.ads"));
}

}  // namespace
