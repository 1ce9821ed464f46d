#include "core/logs/diagnostics.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/manual_clock.h"
#include "tests/support/regex_text.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"

namespace core {
namespace {

// Hands out a copy of `settings` on each call, so a test can assign to the public field at any
// time before a write without telling Diagnostics.
class FixedLogSettings final : public LogSettingsSource {
  public:
    LogSettings GetLogSettings() const override { return settings; }
    LogSettings settings;
};

class DiagnosticsTest : public ::testing::Test {
  protected:
    DiagnosticsTest()
        : folder(dir.Path()), clock(platform::LocalTime{2025, 3, 21, 9, 5, 3}), diag(folder, clock, shell) {
        diag.SetSettingsSource(&source);
        // The line arrives as a view, so the sink builds its own string from it to keep the text
        // after the call.
        diag.SetRefusalSink([this](std::string_view line) { refusals.emplace_back(line); });
    }

    // Members are built in this order: `folder` takes its path from `dir`, and `diag` is given
    // `folder`, `clock` and `shell`, so it has to come after them.
    testsupport::TempFolder dir;
    platform::DataFolder folder;
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    FixedLogSettings source;
    Diagnostics diag;
    std::vector<std::string> refusals;
};

TEST_F(DiagnosticsTest, RecentFunctionListKeepsTheTenNewestNames) {
    // Eleven names go in, F0 to F10, and the list holds ten, so F0 drops out at the old end.
    for (int i = 0; i < 11; ++i) diag.EnterFunction("F" + std::to_string(i));
    auto names = diag.RecentFunctions();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "F10");
    EXPECT_EQ(names.back(), "F1");
    // Leaving takes off the newest name, F10. The dropped F0 does not come back, which leaves
    // nine, F9 to F1.
    diag.LeaveFunction();
    names = diag.RecentFunctions();
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names.front(), "F9");

    diag.EnterFunction("ANameLongerThanTwentyCharacters");
    EXPECT_EQ(diag.RecentFunctions().front(), "ANameLongerThanTwent");
}

TEST_F(DiagnosticsTest, DataTrapLineListsTheTraceNewestFirst) {
    diag.DataTrap("Rail car index error - GetRailCarData", 2000, 0);
    {
        // Each trace enters its name when built and leaves it when destroyed. The block destroys
        // them in reverse order, inner first, which matches a list that gives up its newest name,
        // so nothing is left after the brace.
        FunctionTrace outer(diag, "TimerExec");
        FunctionTrace middle(diag, "CommExec");
        FunctionTrace inner(diag, "DecodeTagData");
        diag.DataTrap("Format index error - GetTagFormatData", 40, 0);
    }
    EXPECT_TRUE(diag.RecentFunctions().empty());
    // With no function entered the first line stops right after the dash. In the second, each name
    // is quoted and followed by a comma, the last one too.
    EXPECT_EQ(dir.Read("maint log.txt"),
              "03/21/2025 09:05:03  Data Trap: \"Rail car index error - GetRailCarData\" index 1 = \"2000\" "
              "index 2 = \"0\" -\r\n"
              "03/21/2025 09:05:03  Data Trap: \"Format index error - GetTagFormatData\" index 1 = \"40\" "
              "index 2 = \"0\" -\"DecodeTagData\",\"CommExec\",\"TimerExec\",\r\n");
    EXPECT_TRUE(shell.Boxes().empty()) << "no box while debug messages are off";
}

TEST_F(DiagnosticsTest, DataTrapTraceIsCutAt140AndBoxAt200WhenDebugOn) {
    source.settings.showDebugMessages = true;
    // Each name is exactly 20 characters and takes 23 in the trace with its quotes and comma. Ten
    // make 230, so the cut at 140 falls two characters into the seventh name (6 * 23 = 138).
    for (int i = 0; i < 10; ++i) diag.EnterFunction("TwentyCharacterName" + std::to_string(i % 10));
    diag.DataTrap("Message index error - RemoveOutMessage", -1, 7);
    const std::string log = dir.Read("maint log.txt");
    const std::string head =
        "03/21/2025 09:05:03  Data Trap: \"Message index error - RemoveOutMessage\" index 1 = \"-1\" index 2 = \"7\" -";
    ASSERT_EQ(log.substr(0, head.size()), head);
    // The cut applies to the trace alone: the head stays whole, and the 2 is the line end, still
    // added after the cut.
    EXPECT_EQ(log.size(), head.size() + 140 + 2);
    ASSERT_EQ(shell.Boxes().size(), 1u);
    const auto box = shell.Boxes()[0];
    EXPECT_EQ(box.caption, "Data Trap");
    EXPECT_EQ(box.icon, platform::BoxIcon::Information);
    EXPECT_EQ(box.text.size(), 200u);
    // The stamp with its two spaces is 21 characters, and the box leaves it out. What follows is
    // 82 characters of head and 140 of trace, 222 in all, so the limit of 200 does take effect
    // here.
    EXPECT_EQ(box.text, log.substr(21, 200));

    diag.DebugMessage("Scanner started", 3, -4);
    EXPECT_EQ(shell.LastBox()->caption, "Debug");
    EXPECT_EQ(shell.LastBox()->text, "Scanner started, 3, -4");
}

TEST_F(DiagnosticsTest, MaintLogAddsLineEndOnlyWhenMissing) {
    // One text brings its own line end and the other does not; both must finish with exactly one.
    diag.WriteMaintLog("Start of program\r\n");
    diag.WriteMaintLog("Inactive");
    EXPECT_EQ(dir.Read("maint log.txt"), "03/21/2025 09:05:03  Start of program\r\n03/21/2025 09:05:03  Inactive\r\n");
}

// A line break inside a text would glue the next entry onto a line of its own in the maintenance and OEM
// status logs, which other programs read line by line: it is written as a blank there, while the
// communication log keeps the bytes as they went over the wire.
TEST_F(DiagnosticsTest, LineBreaksInsideATextAreBlanksInTheMaintAndOemLogs) {
    testsupport::TempFolder oem;
    source.settings.oemStatusFolder = oem.Path().string();
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"Bad Corvane time data 6 \"12/31/2024\r\n23:59\"", "Bad Corvane time data 6 \"12/31/2024  23:59\"\r\n"},
        {"BODY,\"first\nsecond\rthird\"", "BODY,\"first second third\"\r\n"},
        {"Start of program\r\n", "Start of program\r\n"},
        {"two ends\r\n\r\n", "two ends\r\n"},
        {"\r\nleading", "  leading\r\n"},
    };
    std::string maint, oemLog, comm;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        diag.WriteMaintLog(c.text);
        diag.WriteOemStatusLog(c.text);
        diag.WriteCommLog(kCommTcpIp, kCommReceived, c.text);
        maint += std::string("03/21/2025 09:05:03  ") + c.written;
        oemLog += std::string("03/21/2025 09:05  ") + c.written;
    }
    EXPECT_EQ(dir.Read("maint log.txt"), maint);
    EXPECT_EQ(oem.Read("oem status log.txt"), oemLog);
    EXPECT_NE(dir.Read("comm log.txt").find("R (TCP/IP) BODY,\"first\nsecond\rthird\""), std::string::npos);
}

TEST_F(DiagnosticsTest, CommLogPrintsDirectionAndDeviceNames) {
    struct Case {
        int device;
        int direction;
        const char* expected;
    };
    // The named directions give T, R or C, and the number 7, which is none of them, gives U. An
    // unknown device such as 99 still gets its line.
    const Case cases[] = {
        {kCommTcpIp, kCommSent, "03/21/2025 09:05:03 T (TCP/IP) PORTABLE\r\n"},
        {kCommScanner, kCommReceived, "03/21/2025 09:05:03 R (Unknown) PORTABLE\r\n"},
        {kCommCompass, kCommConnection, "03/21/2025 09:05:03 C (Compass) PORTABLE\r\n"},
        {kCommVehicleReader, 7, "03/21/2025 09:05:03 U (Bexlor) PORTABLE\r\n"},
        {99, kCommSent, "03/21/2025 09:05:03 T (Unknown) PORTABLE\r\n"},
    };
    // The log grows by one line per case, so comparing the whole file at the end also checks that
    // lines are appended in order.
    std::string expected;
    for (const Case& c : cases) {
        diag.WriteCommLog(c.device, c.direction, "PORTABLE");
        expected += c.expected;
    }
    EXPECT_EQ(dir.Read("comm log.txt"), expected);
}

TEST_F(DiagnosticsTest, TagDataLogKeepsFirstLineAndCopiesToCommAndOemLogs) {
    testsupport::TempFolder oem;
    source.settings.oemStatusFolder = oem.Path().string();
    // The text reaches three files in different forms. The tag data file gets a stamp without
    // seconds and the text up to its first line end, the comm log gets both lines, and the OEM log
    // puts its own stamp before the finished tag data line, so the time appears there twice.
    diag.WriteTagDataLog("RAIL,\"51\",\"1\",\"19\",\"UP  \"\r\nsecond line\r\n");
    EXPECT_EQ(dir.Read("tag data.txt"), "03/21/2025 09:05,RAIL,\"51\",\"1\",\"19\",\"UP  \"\r\n");
    EXPECT_EQ(dir.Read("comm log.txt"),
              "03/21/2025 09:05:03 R (RF Reader) RAIL,\"51\",\"1\",\"19\",\"UP  \"\r\nsecond line\r\n");
    EXPECT_EQ(oem.Read("oem status log.txt"),
              "03/21/2025 09:05  03/21/2025 09:05,RAIL,\"51\",\"1\",\"19\",\"UP  \"\r\n");

    // A text without a line end is written as it is.
    diag.WriteTagDataLog("TTC");
    const std::string log = dir.Read("tag data.txt");
    // Taking what follows the last line end works only because none was added after TTC; otherwise
    // the result would be empty.
    EXPECT_EQ(log.substr(log.rfind("\r\n") + 2), "03/21/2025 09:05,TTC");
}

TEST_F(DiagnosticsTest, TagDataLogOfCustomerCode4HasSerialAndReaderFields) {
    source.settings.customerCode = 4;
    source.settings.unitSerialNumber = "1234567890";
    source.settings.readerIdentifier = "7890";
    diag.WriteTagDataLog("RAIL\r\n");
    EXPECT_EQ(dir.Read("tag data.txt"), "\"1234567890\",\"7890\",03/21/2025 09:05,RAIL\r\n");
}

TEST_F(DiagnosticsTest, TagDataLogOffWritesNothingAnywhere) {
    testsupport::TempFolder oem;
    source.settings.oemStatusFolder = oem.Path().string();
    // The OEM folder is set, so the empty OEM log comes from this switch and not from a missing
    // folder. The switch holds back the comm log copy as well.
    source.settings.generateOemTagDataFile = false;
    diag.WriteTagDataLog("RAIL\r\n");
    EXPECT_EQ(dir.Read("tag data.txt"), "");
    EXPECT_EQ(dir.Read("comm log.txt"), "");
    EXPECT_EQ(oem.Read("oem status log.txt"), "");
}

TEST_F(DiagnosticsTest, EmptyOemFolderMeansNoOemLog) {
    diag.WriteOemStatusLog("Sent file");
    EXPECT_EQ(diag.LogPath(LogFile::OemStatus), "");
    // Counting the directory entries shows that the line did not land in the data folder instead,
    // under whatever name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0);
}

TEST_F(DiagnosticsTest, LongTextsAreCutTo399Characters) {
    // The limit counts the text alone: 399 of the 500 characters stay, and stamp, device name and
    // line end are added on top.
    const std::string text(500, 'x');
    diag.WriteMaintLog(text);
    diag.WriteCommLog(kCommFtp, kCommSent, text);
    EXPECT_EQ(dir.Read("maint log.txt"), "03/21/2025 09:05:03  " + std::string(399, 'x') + "\r\n");
    EXPECT_EQ(dir.Read("comm log.txt"), "03/21/2025 09:05:03 T (FTP) " + std::string(399, 'x') + "\r\n");
}

TEST_F(DiagnosticsTest, StampBefore1900IsCalendarTimeZero) {
    // The year 1899 is not printed; the stamp falls back to the first second of 1970, and the line
    // is still written.
    clock.Set(platform::LocalTime{1899, 6, 1, 12, 0, 0});
    diag.WriteMaintLog("x");
    EXPECT_EQ(dir.Read("maint log.txt"), "01/01/1970 00:00:00  x\r\n");
}

TEST_F(DiagnosticsTest, UnwritableLogsReportInTheMaintLog) {
    std::filesystem::create_directory(dir.Path() / "comm log.txt");  // a folder where the file should be
    std::filesystem::create_directory(dir.Path() / "tag data.txt");
    diag.WriteCommLog(kCommTcpIp, kCommSent, "PORTABLE");
    diag.WriteTagDataLog("RAIL\r\n");
    // A tag data write that succeeds also adds to the comm log, but here the second call adds just
    // the report about its own file, so the comm log is reported once.
    EXPECT_EQ(dir.Read("maint log.txt"),
              "03/21/2025 09:05:03  Could not open comm log file\r\n"
              "03/21/2025 09:05:03  Could not open tag data file\r\n");
}

TEST_F(DiagnosticsTest, NoLogIsWrittenThroughALinkOrIntoAnythingButARegularFile) {
    testsupport::TempFolder elsewhere;
    const std::filesystem::path oem = dir.Path() / "oem";
    std::filesystem::create_directory(oem);
    source.settings.oemStatusFolder = oem.string();
    // A maintenance log that is refused cannot hold a report about itself, and for the OEM log no
    // report is looked for, hence the two null entries.
    const struct {
        std::string path;
        std::function<void()> write;
        const char* maintLine;  // what the maintenance log says about the lost line, if anything
    } logs[] = {
        {dir.File("maint log.txt"), [&] { diag.WriteMaintLog("x"); }, nullptr},
        {dir.File("comm log.txt"), [&] { diag.WriteCommLog(kCommTcpIp, kCommSent, "x"); },
         "Could not open comm log file"},
        {dir.File("tag data.txt"), [&] { diag.WriteTagDataLog("x\r\n"); }, "Could not open tag data file"},
        {(oem / "oem status log.txt").string(), [&] { diag.WriteOemStatusLog("x"); }, nullptr},
    };
    const std::string outside = elsewhere.File("target");
    for (const auto& log : logs) {
        // The link points at a file in one pass and at nothing in the other. An ordinary open that
        // creates files would follow the dangling link and make the target, which the first check
        // after the writes would show.
        for (const bool targetExists : {true, false}) {
            // Starting without a maintenance log makes sure that the report searched for below
            // comes from this pass.
            std::filesystem::remove(dir.File("maint log.txt"));
            std::filesystem::remove(log.path);  // the tag data log also writes the OEM status log
            std::filesystem::remove(outside);
            if (targetExists) {
                ASSERT_TRUE(platform::WriteFileAtomically(outside, "theirs"));
            }
            std::filesystem::create_symlink(outside, log.path);
            refusals.clear();
            log.write();
            log.write();
            EXPECT_EQ(std::filesystem::exists(outside), targetExists) << log.path;
            if (targetExists) {
                EXPECT_EQ(elsewhere.Read("target"), "theirs") << log.path;
            }
            ASSERT_TRUE(std::filesystem::is_symlink(log.path));
            // Told once for the two lines, naming the log.
            ASSERT_EQ(refusals.size(), 1u) << log.path;
            EXPECT_NE(refusals[0].find("\"" + log.path + "\" is not a regular file"), std::string::npos) << refusals[0];
            if (log.maintLine) {
                EXPECT_NE(dir.Read("maint log.txt").find(log.maintLine), std::string::npos) << log.path;
            }

            // With the link gone the log is written again, and a later refusal is told again.
            std::filesystem::remove(log.path);
            log.write();
            EXPECT_TRUE(std::filesystem::is_regular_file(log.path)) << log.path;
            EXPECT_NE(platform::ReadWholeFile(log.path).value_or("").find("x"), std::string::npos) << log.path;
            std::filesystem::remove(log.path);
            ASSERT_EQ(::mkfifo(log.path.c_str(), 0600), 0);
            log.write();  // a FIFO without a reader: refused, not waited for
            EXPECT_EQ(refusals.size(), 2u) << log.path;
            std::filesystem::remove(log.path);
            log.write();  // a regular file again: the next refusal will be told
            std::filesystem::remove(log.path);
        }
    }
}

TEST_F(DiagnosticsTest, LinesFromManyThreadsNeverInterleave) {
    constexpr int kThreads = 8;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            // Each thread repeats a letter of its own 200 times, so a mix of two writers shows
            // inside the line. With its 209 characters the text stays under the limit of 399 and
            // is not cut.
            const std::string text = "thread " + std::to_string(t) + " " + std::string(200, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) {
                diag.WriteCommLog(kCommTcpIp, kCommSent, text);
                diag.EnterFunction("Worker");
                diag.LeaveFunction();
            }
        });
    }
    for (auto& th : threads) th.join();
    std::istringstream log(dir.Read("comm log.txt"));
    // The back-reference asks for 199 more of the letter just matched, so a foreign byte in the
    // run breaks the match. getline takes off only the newline, which leaves the \r to be matched.
    const std::string line(R"(03/21/2025 09:05:03 T \(TCP/IP\) thread ([0-7]) ([a-h])\2{199}\r)");
    int count = 0;
    for (std::string l; std::getline(log, l);) {
        std::vector<std::string> m;
        ASSERT_TRUE(testsupport::RegexMatch(l, line, &m)) << l.substr(0, 80);
        // Ties the letter to the thread number, as 'd' to 3, so a line with one writer's head and
        // another's tail fails.
        EXPECT_EQ(m[2][0], 'a' + (m[1][0] - '0'));
        ++count;
    }
    // A line that is lost whole leaves no torn text behind; only the total, 8 * 300 = 2400, shows
    // it.
    EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
}  // namespace core
