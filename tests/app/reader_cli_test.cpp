// aei-reader's command line, start-up, quit and script handling, through the built executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/app/reader_test_support.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;

TEST(ReaderCliTest, UnusableCommandLinesExitWith2AndFailuresAtRunTimeWith1BeforeAnythingRuns) {
    testsupport::TempFolder temp;
    const std::string data = temp.File("data");
    const std::string script = temp.File("script.txt");
    std::ofstream(script) << "state\n";
    std::filesystem::create_directory(temp.File("folder"));

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string named;  // the value or path the one error line names
    };
    const std::vector<Case> cases = {
        {{"--data-dir", data, "--script", script}, 2, "--script"},  // the window takes no script
        {{"--headless", "--data-dir", data}, 2, "--script"},
        {{"--headless", "--data-dir", data, "--script", script, "--clock", "2025-02-30 10:00:00"}, 2, "2025-02-30"},
        {{"--headless", "--data-dir", data, "--script", script, "--customer-code", "99"}, 2, "\"99\""},
        {{"--headless", "--data-dir", data, "--script", script, "--option", "Bogus=1"}, 2, "Bogus"},
        {{"--headless", "--data-dir", data, "--script", script, "--bogus"}, 2, "--bogus"},
        // A mistyped data folder: only its last level would be created, and its parent does not exist.
        {{"--headless", "--data-dir", temp.File("nonexistent/deep/x"), "--script", script}, 2, "nonexistent/deep"},
        // A data folder whose parent is a file.
        {{"--headless", "--data-dir", script + "/data", "--script", script}, 2, script},
        {{"--headless", "--data-dir", data, "--script", temp.File("missing.txt")},
         1,
         temp.File("missing.txt") + ": No such file or directory"},
        {{"--headless", "--data-dir", data, "--script", temp.File("folder")}, 1, temp.File("folder")},
    };
    for (const Case& c : cases) {
        const ReaderRun run = readertest::RunArgs(c.args, temp.File("err.txt"));
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(run.status, c.status) << joined;
        EXPECT_EQ(run.out, "") << joined;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << joined << run.err;
        // One line, not the whole usage; a usage error points to the help.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << joined << run.err;
        EXPECT_EQ(run.err.find("try \"aei-reader --help\"") != std::string::npos, c.status == 2) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(data)) << "nothing may start on an unusable command line";
    EXPECT_FALSE(std::filesystem::exists(temp.File("nonexistent")));

    for (const char* asked : {"--help", "-h"}) {
        const ReaderRun help = readertest::RunArgs({asked}, temp.File("err.txt"));
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("--headless"), std::string::npos);
    }
    const ReaderRun version = readertest::RunArgs({"--version"}, temp.File("err.txt"));
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "aei-reader (Portable AEI Reader) 4.3J\n");
}

TEST(ReaderCliTest, StartCreatesTheDataFolderAndQuitSavesAndLogsTheClose) {
    ReaderSession session;
    // A folder that does not exist yet, in one that does: created at start, with the first log line in it.
    const std::string nested = session.Temp().File("data");
    const std::string script = session.Temp().File("quit.txt");
    std::ofstream(script) << "wait 1\nquit\n";
    const ReaderRun run =
        readertest::RunArgs({"--headless", "--data-dir", nested, "--clock", "2025-03-21 09:05:03", "--script", script},
                            session.Temp().File("err.txt"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string maint =
        readertest::WithoutNetworkIdentityLine(platform::ReadWholeFile(nested + "/maint log.txt").value_or(""));
    EXPECT_EQ(maint,
              "03/21/2025 09:05:03  Start of program\r\n"
              "03/21/2025 09:05:03  Scanner is active\r\n"
              "03/21/2025 09:05:04  Program closed\r\n");
    // The quit sequence saved the data files.
    for (const char* file : {"option.ads", "railcar.ads"}) {
        EXPECT_TRUE(std::filesystem::exists(nested + "/" + file)) << file;
    }
    // The quit question, answered Yes by the quit command itself.
    ASSERT_EQ(run.Of("box").size(), 1u);
    const jsontest::Value box = run.Of("box")[0];
    EXPECT_EQ(box["caption"].text, "Quit Request");
    EXPECT_EQ(box["text"].text, "Are you sure you want to exit the program?");
    EXPECT_EQ(jsontest::Texts(box["buttons"]), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(box["answer"].text, "Yes");
    EXPECT_FALSE(box["default"].boolean);
}

TEST(ReaderCliTest, QuitFromTheMenuTakesTheScriptsAnswer) {
    ReaderSession session;
    // Answered No the program runs on (the state still prints); answered Yes it ends and the rest is not run.
    const ReaderRun run = session.RunScript("answer No\nmenu 40015\nstate\nanswer Yes\nmenu 40015\nstate\nwait 1\n");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.Of("state").size(), 1u);
    const auto boxes = run.Of("box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]["answer"].text, "No");
    EXPECT_EQ(boxes[1]["answer"].text, "Yes");
    const auto warnings = run.Of("warning");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0]["text"].text, "2 command line(s) after quit were not run");
    // Two quit requests but a single closing line: the request answered No must not log a close.
    EXPECT_EQ(readertest::LinesWith(session.ReadData("maint log.txt"), "Program closed").size(), 1u);
}

TEST(ReaderCliTest, CommandsThatCannotRunPrintAnErrorAndTheScriptGoesOn) {
    ReaderSession session;
    // Each entry is one script line that must be refused: unknown commands, missing or surplus
    // arguments, values out of range or badly formed, and an unclosed quote. An entry added here
    // needs no other change, as the checks below use the list's size.
    const std::vector<std::string> bad = {
        "bogus",
        "read",
        "read \"lower case tag\"",
        "read hex:123",
        "wait",
        "wait -1",
        "wait 1e3",
        "wait 700000",
        "wait 1" + std::string(309, '0'),  // beyond a double
        "wait 1.5.0",
        "clock 2025-03-21",
        "clock tomorrow 10:00:00",
        "heading 360",
        "heading north",
        "answer",
        "fill OnlyALabel",
        "menu",
        "menu 99999",
        "state now",
        "quit now",
        "trigger sideways",
        "scan",
        "tap 10",  // a tap needs both coordinates
        "key F13",
        "key Tab down",
        "screenshot /tmp/x.png",
        "read \"unterminated",
    };
    std::string script = "# every line below fails, and the state still prints at the end\n";
    for (const std::string& line : bad) script += line + "\n";
    script += "state\n";
    const ReaderRun run = session.RunScript(script);
    // Refused lines do not change the exit status, so the errors have to be looked for in the
    // output.
    ASSERT_EQ(run.status, 0);
    const auto errors = run.Of("error");
    // The count must match before the loop pairs errors with entries by index. The whole output is
    // shown if it does not.
    ASSERT_EQ(errors.size(), bad.size()) << run.out;
    for (std::size_t i = 0; i < bad.size(); ++i) {
        // Each error names its line (the comment is line 1).
        EXPECT_EQ(errors[i]["text"].text.rfind("line " + std::to_string(i + 2) + ": ", 0), 0u)
            << bad[i] << " -> " << errors[i]["text"].text;
    }
    EXPECT_EQ(run.Of("state").size(), 1u);
    // Nothing the script could not run reached the program: no vehicle, no box, nothing logged.
    EXPECT_EQ(run.LastState()["vehicleCount"].number, 0);
    EXPECT_TRUE(run.Of("box").empty());
    // The refused read commands, such as the one with hex:123, must leave no record of a tag.
    EXPECT_EQ(session.ReadData("tag data.txt"), "");
}

// The number is 1e-331, below the smallest positive double (about 4.9e-324). It must count as
// zero, unlike the 310-digit wait in the test above, which is too large and is refused.
TEST(ReaderCliTest, AWaitTooShortForADoubleIsNoWaitAtAll) {
    ReaderSession session;
    // The clock and wait commands that follow show that the script carries on normally after the
    // tiny wait.
    const ReaderRun run =
        session.RunScript("wait 0." + std::string(330, '0') + "1\nclock 2025-03-21 09:05:03\nwait 0.1\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.Of("error").empty()) << run.out;
    EXPECT_EQ(run.Of("state").size(), 1u);
}

TEST(ReaderCliTest, RunningOutOfMemoryEndsWithAMessageAndStatus1) {
    if (testsupport::kSanitizedBuild) GTEST_SKIP() << "a sanitizer's allocator aborts instead of throwing";
    ReaderSession session;
    // A script of endless zero bytes is one line that grows until no memory is left.
    const std::string command = readertest::ShellQuote(readertest::kReader) + " --headless --data-dir " +
                                readertest::ShellQuote(session.DataDir()) + " --script /dev/zero 2>&1";
    // The limit is put around the command only, so the test process itself keeps its memory.
    const testsupport::ShellRun run = testsupport::RunShell(testsupport::WithAddressSpaceLimit(command, 512));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out, "aei-reader: out of memory\n");
}

// If the program followed the links, it would change theirs.txt or create new.txt, both outside
// the data folder. One link has an existing target and two point at a file that does not exist,
// because opening for append behaves differently in the two cases.
TEST(ReaderCliTest, LogsThatAreLinksAreLeftAloneWithOneLineOnStandardErrorEach) {
    ReaderSession session;
    testsupport::TempFolder elsewhere;
    // The links have to be in place before the program first opens its logs, so the test creates
    // the data folder itself.
    std::filesystem::create_directories(session.DataDir());
    ASSERT_TRUE(platform::WriteFileAtomically(elsewhere.File("theirs.txt"), "theirs"));
    std::filesystem::create_symlink(elsewhere.File("theirs.txt"), session.DataFile("maint log.txt"));
    std::filesystem::create_symlink(elsewhere.File("new.txt"), session.DataFile("comm log.txt"));
    std::filesystem::create_symlink(elsewhere.File("new.txt"), session.DataFile("tag data.txt"));
    // Two vehicles are read so that there is more than one occasion to write a log, while the
    // message may appear only once for each.
    const ReaderRun run = session.RunScript("read " + readertest::Railcar("UP", 1) + "\nread " +
                                            readertest::Railcar("UP", 2) + "\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(elsewhere.Read("theirs.txt"), "theirs");
    EXPECT_FALSE(std::filesystem::exists(elsewhere.File("new.txt")));
    for (const char* log : {"maint log.txt", "comm log.txt", "tag data.txt"}) {
        // Still being a link shows that the program did not replace it with a file of its own.
        EXPECT_TRUE(std::filesystem::is_symlink(session.DataFile(log))) << log;
        EXPECT_EQ(readertest::LinesWith(run.err, "\"" + session.DataFile(log) + "\" is not a regular file").size(), 1u)
            << log << ": " << run.err;
    }
    // The vehicles were still read and saved.
    EXPECT_NE(session.ReadData("railcar.ads"), "");
}

TEST(ReaderCliTest, AnswersLeftUnusedEndTheTranscriptWithAWarning) {
    ReaderSession session;
    // The script asks no question, so both answers stay in the queue until its end.
    const ReaderRun run = session.RunScript("answer Yes\nanswer Send\nwait 0.5\n");
    ASSERT_EQ(run.status, 0);
    // Taking the last event of an empty list would be undefined, hence ASSERT.
    ASSERT_FALSE(run.events.empty());
    const jsontest::Value last = run.events.back();
    EXPECT_EQ(last["event"].text, "warning");
    EXPECT_EQ(last["text"].text, "2 queued answer(s) were not used");
}

TEST(ReaderCliTest, TheScriptCanComeFromStandardInputAndTheClockCommandSetsTheTime) {
    ReaderSession session;
    // The start time given here is replaced by the script's clock command, so a log line dated
    // 2025 at the close would mean that the command had no effect.
    const std::string command = readertest::ShellQuote(readertest::kReader) + " --headless --data-dir " +
                                readertest::ShellQuote(session.DataDir()) +
                                " --clock '2025-03-21 09:05:03' --script - 2>/dev/null";
    // Opened for writing, the pipe is the program's standard input. Its own output is discarded,
    // and the test judges by the log and the exit status.
    FILE* pipe = popen(command.c_str(), "w");
    ASSERT_NE(pipe, nullptr);
    const std::string script = "clock 2026-01-02 03:04:05\nwait 61.5\nquit\n";
    std::fwrite(script.data(), 1, script.size(), pipe);
    // Closing the pipe gives the program its end of input and waits for it to exit, so the log is
    // complete when it is read below.
    const int status = pclose(pipe);
    // The value from pclose is a wait status, and its exit code is meaningful only if the process
    // exited normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // 61.5 seconds of the program's own time passed in no time at all.
    EXPECT_EQ(readertest::LinesWith(session.ReadData("maint log.txt"), "Program closed"),
              (std::vector<std::string>{"01/02/2026 03:05:06  Program closed\r"}));
}

}  // namespace
