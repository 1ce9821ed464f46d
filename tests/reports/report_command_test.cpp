// "aei-tool report" against a data folder that a whole store wrote, as a reader leaves it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <thread>

#include "core/store/data_file_images.h"
#include "core/store/store.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/t94_location.h"
#include "tests/support/tool_runner.h"

namespace {

namespace fs = std::filesystem;
using reporttest::Expected;

using testsupport::RunTool;
using testsupport::ToolRun;

// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // The map sorts by name, so two snapshots compare equal whatever order the directory is listed
    // in. A file that cannot be read stands as "?", and so still counts as present.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = platform::ReadWholeFile(entry.path().string()).value_or("?");
    }
    return files;
}

class ReportCommand : public ::testing::Test {
  public:
    void SetUp() override {
        // A zone five hours west of Greenwich with daylight saving time, as the expected T94 file has it.
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        tzset();
        auto store = std::make_unique<core::Store>(core::DefaultOptionsRecord(), diag, folder, shell, clock,
                                                   core::MakerAccounts{}, unitId);
        store->LoadAtStart();
        const reporttest::Tables tables{store->GetSettings(), store->GetTracks(), store->GetVehicles(),
                                        store->GetSerialRecords()};
        const std::vector<int> v = reporttest::TextReportTrack(tables, true);
        reporttest::TextReportSerials(tables, v[0]);
        core::TrackRecord t = store->GetTracks().GetTrackData(0);
        core::TrackStatusRecord s = store->GetTracks().GetTrackStatus(0);
        testsupport::SetT94Location(t, s, "Three vehicles, case Kept");
        store->GetTracks().UpdateTrackData(0, t, core::Saving::Now);
        store->GetTracks().UpdateTrackStatus(0, s, core::Saving::Now);
        store->SaveAllFilesNow();
        store->GetStoreFiles().SaveSerialFile();
    }

    std::string Out(const std::string& name) const { return (outDir.Path() / name).string(); }
    std::vector<std::string> Args(const std::string& kind, const std::string& out, const fs::path& dir) const {
        std::vector<std::string> args = {"report", kind, "--data-dir", dir.string(),
                                         "--out",  out,  "--now",      "2024-03-05 14:07:09"};
        if (kind != "csv-all") {
            args.push_back("--track");
            args.push_back("301");
        }
        return args;
    }
    // The device started and quit: its data files alone hold its state, the journal is empty.
    void QuitDevice() {
        auto store = std::make_unique<core::Store>(core::DefaultOptionsRecord(), diag, folder, shell, clock,
                                                   core::MakerAccounts{}, unitId);
        store->LoadAtStart();
        ASSERT_TRUE(store->CheckpointFiles().ok());
    }
    // A copy of the device's folder that a case may damage.
    fs::path CopyOfDevice(const std::string& name) const {
        const fs::path copy = outDir.Path() / name;
        fs::create_directories(copy);
        for (const auto& entry : fs::directory_iterator(deviceDir.Path()))
            fs::copy(entry.path(), copy / entry.path().filename());
        return copy;
    }

    // The order of these members is the order they are built in: folder needs deviceDir's path,
    // and diag is given folder, clock and shell. Moving diag above them would hand it objects that
    // do not exist yet.
    testsupport::TempFolder deviceDir;
    testsupport::TempFolder outDir;
    platform::DataFolder folder{deviceDir.Path()};
    platform::ManualClock clock{platform::LocalTime{2024, 3, 5, 14, 0, 0}};
    testsupport::ScriptedShell shell;
    core::Diagnostics diag{folder, clock, shell};
    platform::FixedUnitId unitId;
};

TEST_F(ReportCommand, EachReportMatchesWhatTheReaderWouldWrite) {
    struct Case {
        const char* kind;
        const char* fixture;
    };
    const Case cases[] = {
        {"t94", "t94_vehicles.txt"},  {"edi", "edi_vehicles.txt"},      {"body", "body_spots.txt"},
        {"csv", "sheet_serials.txt"}, {"csv-all", "sheet_serials.txt"},  // the Phantom track is empty
    };
    // The device was not quit: its journal alone holds the inventory, as after a reset.
    ASSERT_FALSE(fs::exists(deviceDir.File("railcar.ads")));
    const std::map<std::string, std::string> before = Snapshot(deviceDir.Path());
    for (const Case& c : cases) {
        // The kind is part of the file name, so csv-all cannot pass on the file that csv left
        // behind.
        const std::string out = Out(std::string(c.kind) + ".txt");
        const ToolRun run = RunTool(Args(c.kind, out, deviceDir.Path()));
        EXPECT_EQ(run.status, 0) << c.kind << ": " << run.err;
        EXPECT_EQ(platform::ReadWholeFile(out).value_or(""), Expected(c.fixture)) << c.kind;
    }
    EXPECT_EQ(Snapshot(deviceDir.Path()), before) << "the data folder must not change";
}

TEST_F(ReportCommand, TheReportGoesIntoWhatOutNamesWithoutEverReplacingIt) {
    const std::string expected = Expected("edi_vehicles.txt");

    // "-" is standard output, not a file of that name.
    const ToolRun toStdout = RunTool(Args("edi", "-", deviceDir.Path()));
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, expected);
    EXPECT_FALSE(fs::exists(fs::current_path() / "-"));

    // A FIFO gets the report when its reader comes, and stays a FIFO.
    const std::string fifo = Out("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    const ToolRun toFifo = RunTool(Args("edi", fifo, deviceDir.Path()));
    reader.join();
    EXPECT_EQ(toFifo.status, 0) << toFifo.err;
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(fs::is_fifo(fifo));

    // A device node (a copy of /dev/null) stays the device.
    const std::string device = Out("null");
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        const ToolRun toDevice = RunTool(Args("edi", device, deviceDir.Path()));
        EXPECT_EQ(toDevice.status, 0) << toDevice.err;
        EXPECT_TRUE(fs::is_character_file(device));
    }

    // A link to a file elsewhere: the file it names gets the report, the link stays.
    testsupport::TempFolder elsewhere;
    ASSERT_TRUE(platform::WriteFileAtomically(elsewhere.File("target.txt"), std::string(20000, 'o')));
    fs::create_symlink(elsewhere.File("target.txt"), Out("link"));
    const ToolRun toLink = RunTool(Args("edi", Out("link"), deviceDir.Path()));
    EXPECT_EQ(toLink.status, 0) << toLink.err;
    EXPECT_TRUE(fs::is_symlink(Out("link")));
    EXPECT_EQ(elsewhere.Read("target.txt"), expected) << "the old, longer content must not stay behind";

    // What cannot take a report is refused and left as it was: a folder, a link to nothing.
    fs::create_directory(Out("folder"));
    const ToolRun toFolder = RunTool(Args("edi", Out("folder"), deviceDir.Path()));
    EXPECT_EQ(toFolder.status, 1);
    EXPECT_NE(toFolder.err.find("cannot write"), std::string::npos) << toFolder.err;
    EXPECT_TRUE(fs::is_directory(Out("folder")));
    fs::create_symlink(elsewhere.File("none.txt"), Out("dangling"));
    const ToolRun toNothing = RunTool(Args("edi", Out("dangling"), deviceDir.Path()));
    EXPECT_EQ(toNothing.status, 1);
    EXPECT_FALSE(fs::exists(elsewhere.File("none.txt")));
}

TEST_F(ReportCommand, TheScratchCopyIsGoneAfterEveryRun) {
    testsupport::TempFolder temp;
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", temp.Path().c_str(), 1);
    std::vector<std::string> noSuchTrack = Args("edi", Out("x.txt"), deviceDir.Path());
    noSuchTrack.back() = "999";  // refused after the copies were made and loaded
    const struct {
        std::vector<std::string> args;
        int status;
    } runs[] = {{Args("t94", Out("ok.txt"), deviceDir.Path()), 0}, {noSuchTrack, 1}};
    for (const auto& run : runs) {
        EXPECT_EQ(RunTool(run.args).status, run.status);
        EXPECT_TRUE(fs::is_empty(temp.Path())) << run.status;
    }
    if (old) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

TEST_F(ReportCommand, CustomerCodeSelectsTheLayout) {
    const std::string out = Out("code17.txt");
    std::vector<std::string> args = Args("csv", out, deviceDir.Path());
    args.push_back("--customer-code");
    args.push_back("17");
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = platform::ReadWholeFile(out).value_or("");
    // This layout starts with an empty line, and the row looked for next has each field in quotes.
    // No whole expected file is compared here, only these two marks.
    EXPECT_EQ(text.substr(0, 2), "\r\n");
    EXPECT_NE(text.find("\"East Yard\",\"301\",\"001\",\"South\",\"ABC 012345\""), std::string::npos) << text;
}

TEST_F(ReportCommand, RefusesWithAClearMessage) {
    QuitDevice();  // the cases damage the data files themselves
    struct Case {
        const char* name;
        std::function<std::vector<std::string>(ReportCommand&)> args;
        const char* message;
        int status = 1;  // a failure at run time; 2 for a usage error
    };
    const Case cases[] = {
        {"unknown track",
         [](ReportCommand& t) {
             std::vector<std::string> a = t.Args("edi", t.Out("x.txt"), t.deviceDir.Path());
             a.back() = "999";
             return a;
         },
         "no track \"999\""},
        {"missing vehicle file",
         [](ReportCommand& t) {
             const fs::path dir = t.CopyOfDevice("missing");
             fs::remove(dir / "railcar.ads");
             return t.Args("edi", t.Out("x.txt"), dir);
         },
         "missing data file"},
        {"missing settings file",
         [](ReportCommand& t) {
             const fs::path dir = t.CopyOfDevice("nosettings");
             fs::remove(dir / "option.ads");
             return t.Args("t94", t.Out("x.txt"), dir);
         },
         "missing data file"},
        {"settings file cut short",
         [](ReportCommand& t) {
             const fs::path dir = t.CopyOfDevice("short");
             fs::resize_file(dir / "option.ads", 5000);
             return t.Args("csv", t.Out("x.txt"), dir);
         },
         "damaged data file"},
        {"vehicle file of an unknown version",
         [](ReportCommand& t) {
             const fs::path dir = t.CopyOfDevice("version");
             std::fstream f(dir / "railcar.ads", std::ios::in | std::ios::out | std::ios::binary);
             f.write("\x63\x00\x00\x00", 4);
             return t.Args("csv-all", t.Out("x.txt"), dir);
         },
         "damaged data file"},
        {"serial file cut short",
         [](ReportCommand& t) {
             const fs::path dir = t.CopyOfDevice("serials");
             fs::resize_file(dir / "serialdata.ads", 3000);
             return t.Args("edi", t.Out("x.txt"), dir);
         },
         "damaged data file"},
        {"vehicle file that is a FIFO",  // would block the report for ever
         [](ReportCommand& t) {
             const fs::path dir = t.CopyOfDevice("fifo");
             fs::remove(dir / "railcar.ads");
             EXPECT_EQ(::mkfifo((dir / "railcar.ads").c_str(), 0600), 0);
             return t.Args("edi", t.Out("x.txt"), dir);
         },
         "railcar.ads\" is not a regular file"},
        {"settings file that is a link to /dev/zero",  // would fill the memory
         [](ReportCommand& t) {
             const fs::path dir = t.CopyOfDevice("zero");
             fs::remove(dir / "option.ads");
             fs::create_symlink("/dev/zero", dir / "option.ads");
             return t.Args("edi", t.Out("x.txt"), dir);
         },
         "option.ads\" is not a regular file"},
        {"serial file that cannot be opened",
         [](ReportCommand& t) {
             const fs::path dir = t.CopyOfDevice("loop");
             fs::remove(dir / "serialdata.ads");
             fs::create_symlink("serialdata.ads", dir / "serialdata.ads");
             return t.Args("edi", t.Out("x.txt"), dir);
         },
         "cannot read data file"},
        {"vehicle file longer than any valid one",
         [](ReportCommand& t) {
             const fs::path dir = t.CopyOfDevice("long");
             fs::resize_file(dir / "railcar.ads", core::kRailCarFileLargest + 1);
             return t.Args("edi", t.Out("x.txt"), dir);
         },
         "larger than any valid file"},
        {"output inside the data folder",
         [](ReportCommand& t) { return t.Args("edi", (t.deviceDir.Path() / "x.txt").string(), t.deviceDir.Path()); },
         "--out must lie outside the data folder", 2},
        {"no track given",
         [](ReportCommand& t) {
             std::vector<std::string> a = t.Args("body", t.Out("x.txt"), t.deviceDir.Path());
             a.resize(a.size() - 2);
             return a;
         },
         "--track is needed", 2},
        {"unknown kind", [](ReportCommand& t) { return t.Args("pdf", t.Out("x.txt"), t.deviceDir.Path()); },
         "unknown report kind \"pdf\"", 2},
        {"no data folder", [](ReportCommand& t) { return t.Args("edi", t.Out("x.txt"), t.outDir.Path() / "none"); },
         "none: No such file or directory"},
        {"bad time",
         [](ReportCommand& t) {
             std::vector<std::string> a = t.Args("edi", t.Out("x.txt"), t.deviceDir.Path());
             a[7] = "2024-02-30 10:00:00";
             return a;
         },
         "bad time", 2},
    };
    const std::map<std::string, std::string> before = Snapshot(deviceDir.Path());
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.args(*this));
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": one line, not " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_FALSE(fs::exists(Out("x.txt"))) << c.name;
    }
    EXPECT_EQ(Snapshot(deviceDir.Path()), before);
}

}  // namespace
