// What waits to be sent survives a reset: the headless program queues three tracks for the yard's host
// software, for e-mail or for an FTP server, and is killed before it can send them; the next start sends all
// three.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/reader_ftp_setup.h"
#include "tests/app/reader_test_support.h"
#include "tests/comm/smtp_test_server.h"
#include "tests/support/ftp_test_server.h"
#include "tests/support/host_receiver_process.h"

namespace {

using readertest::ShellQuote;

// Runs the reader on the script and kills it (SIGKILL, as a flat battery would) right after it printed its
// first state; that state.
std::string RunUntilStateThenKill(const std::string& dataDir, const std::string& script) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(readertest::kReader.c_str(), "aei-reader", "--headless", "--data-dir", dataDir.c_str(), "--clock",
                readertest::kStartClock.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    std::string state;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(out[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.find("\"event\":\"state\"") != std::string::npos) {
            state = line;
            break;
        }
        line.clear();
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    return state;
}

// Reads each track with one railcar (numbered from firstNumber on) and sends it with the send fields given
// and "Delete track inventory after sending"; then prints the state and waits for the senders.
std::string SendTracksScript(const std::vector<std::string>& tracks, int firstNumber, const std::string& sendFields) {
    std::string script;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        script += "read " + readertest::TrackTag('N', 5, tracks[i]) + "\nwait 1\n";
        script += "read " + readertest::Railcar("UP", firstNumber + static_cast<int>(i)) + "\nwait 1\n";
        script += "answer Yes\n" + sendFields + "fill \"Delete track inventory after sending\" 1\n";
        script += "answer Send\nanswer OK\n";
        script += "read " + readertest::TrackTag('N', 55, tracks[i]) + "\nwait 1\n";
    }
    return script + "state\nsettle 60\nquit\n";
}

// The state printed before the kill: every track's inventory queued, and deleted from its track.
void ExpectQueuedAndDeleted(const std::string& stateLine, const std::vector<std::string>& tracks) {
    const std::optional<jsontest::Value> state = jsontest::Parse(stateLine);
    ASSERT_TRUE(state.has_value()) << stateLine;
    ASSERT_EQ((*state)["outputQueue"].items.size(), tracks.size()) << stateLine;
    for (const std::string& track : tracks) {
        EXPECT_TRUE(readertest::VehiclesOf(*state, track).empty()) << track << ": deleted after sending";
    }
}

// The program's logs in the data folder, for the message of a failed check: what the senders tried.
std::string LogsOf(const std::string& dataDir) {
    std::string logs;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.find("log") == std::string::npos) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        logs += "\n--- " + entry.path().string() + "\n";
        logs.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return logs;
}

// The next start ("state", "settle 90", "state"): all three queued again, and sent. Settle ends once the
// senders are done; its limit leaves room for a machine busy with other tests.
void ExpectQueuedAgainAndSent(const readertest::ReaderRun& again, const std::string& dataDir) {
    ASSERT_EQ(again.status, 0) << again.err;
    const std::vector<jsontest::Value> states = again.Of("state");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["outputQueue"].items.size(), 3u);
    EXPECT_EQ(states[1]["outputQueue"].items.size(), 0u) << again.out << LogsOf(dataDir);
}

TEST(ReaderQueueRestartTest, MessagesQueuedBeforeAKillAreSentAfterTheNextStart) {
    testsupport::TempFolder temp;
    const std::string data = temp.File("data");
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(temp.File("host"));
    testsupport::HostReceiverProcess host(AEI_BINARY_DIR "/app/aei-tool", temp.File("host"));
    ASSERT_NE(host.port(), 0);

    // The handheld pointed at the host from the office: a first start writes the settings for the PC.
    std::ofstream(temp.File("first.script")) << "quit\n";
    ASSERT_EQ(readertest::RunArgs({"--headless", "--data-dir", data, "--script", temp.File("first.script")},
                                  temp.File("err.txt"))
                  .status,
              0);
    ASSERT_EQ(
        testsupport::RunShell(ShellQuote(AEI_BINARY_DIR "/app/aei-tool") + " setup --unchecked --from " +
                              ShellQuote(data) + " --out " + ShellQuote(data) + " hostSetup.serverIpAddress=127.0.0.1" +
                              " hostSetup.serverPort=" + std::to_string(host.port()))
            .status,
        0);

    // Three tracks, each sent to the host with its inventory deleted after sending. The host answers
    // nothing meanwhile (held), so the first transfer waits for its ACK when the program is killed.
    const std::vector<std::string> tracks = {"201", "202", "203"};
    std::ofstream(temp.File("work.script")) << SendTracksScript(tracks, 1000, "fill \"Send to Corvane\" 1\n");
    ASSERT_EQ(::kill(host.pid(), SIGSTOP), 0);
    const std::string stateLine = RunUntilStateThenKill(data, temp.File("work.script"));
    ASSERT_EQ(::kill(host.pid(), SIGCONT), 0);
    ASSERT_NO_FATAL_FAILURE(ExpectQueuedAndDeleted(stateLine, tracks));

    // The next start: all three are queued again and go to the host.
    std::ofstream(temp.File("again.script")) << "state\nsettle 90\nstate\nquit\n";
    const readertest::ReaderRun again = readertest::RunArgs(
        {"--headless", "--data-dir", data, "--clock", "2025-03-21 10:00:00", "--script", temp.File("again.script")},
        temp.File("err.txt"));
    ASSERT_NO_FATAL_FAILURE(ExpectQueuedAgainAndSent(again, data));
    EXPECT_TRUE(again.Of("warning").empty()) << again.out;

    // The host holds the three inventories, each with its railcar: none was lost with its track.
    std::vector<std::string> received;
    for (const auto& entry : std::filesystem::directory_iterator(temp.File("host"))) {
        std::ifstream in(entry.path(), std::ios::binary);
        received.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_EQ(received.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const std::string number = "\"00" + std::to_string(1000 + i) + "\"";
        int found = 0;
        for (const std::string& file : received) found += file.find(number) != std::string::npos ? 1 : 0;
        EXPECT_EQ(found, 1) << "railcar " << number;
    }
    EXPECT_EQ(host.Stop(), 0);
}

TEST(ReaderQueueRestartTest, EmailsQueuedBeforeAKillAreSentAfterTheNextStart) {
    mailtest::SmtpTestServer server;
    ASSERT_NE(server.Port(), 0);
    readertest::ReaderSession session;
    ASSERT_EQ(session.RunScript("quit\n").status, 0);
    const testsupport::ToolRun setup = testsupport::RunTool(
        {"setup", "--from", session.DataDir(), "--out", session.DataDir(), "emailSetup.smtpServer=127.0.0.1",
         "emailSetup.port=" + std::to_string(server.Port()), "emailSetup.domainName=handheld7.yard.test",
         "emailSetup.replyAddress=reader7@yard.test", "emailSetup.sendTo.0=office@yard.test"});
    ASSERT_EQ(setup.status, 0) << setup.err;

    // Three tracks e-mailed as T94 files and deleted after sending; the mail server is stopped, so nothing
    // can be delivered before the program is killed.
    const std::vector<std::string> tracks = {"301", "302", "303"};
    std::ofstream(session.Temp().File("work.script"))
        << SendTracksScript(tracks, 2000, "fill \"Send via an Email\" 1\nfill \"Send as a T94 File\" 1\n");
    ASSERT_EQ(::kill(server.Pid(), SIGSTOP), 0);
    const std::string stateLine = RunUntilStateThenKill(session.DataDir(), session.Temp().File("work.script"));
    ASSERT_EQ(::kill(server.Pid(), SIGCONT), 0);
    ASSERT_NO_FATAL_FAILURE(ExpectQueuedAndDeleted(stateLine, tracks));
    EXPECT_TRUE(server.Messages().empty());

    ASSERT_NO_FATAL_FAILURE(ExpectQueuedAgainAndSent(
        session.RunScript("state\nsettle 90\nstate\nquit\n", {}, "2025-03-21 10:00:00"), session.DataDir()));

    // Each track's report arrived once, with its railcar.
    const std::vector<mailtest::Received> got = server.Messages();
    ASSERT_EQ(got.size(), 3u);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        int found = 0;
        for (const mailtest::Received& m : got) {
            if (m.AttachmentCount() != 1 || !m.Attachment(0)["filename"].text.starts_with("KVT T94 " + tracks[i])) {
                continue;
            }
            ++found;
            EXPECT_NE(m.AttachmentData(0).find("UP  000000" + std::to_string(2000 + i)), std::string::npos)
                << m.AttachmentData(0);
        }
        EXPECT_EQ(found, 1) << "track " << tracks[i];
    }
}

TEST(ReaderQueueRestartTest, FtpUploadsQueuedBeforeAKillAreSentAfterTheNextStart) {
    testsupport::FtpTestServer server({}, {"inbox"});
    ASSERT_NE(server.Port(), 0);
    readertest::ReaderSession session;
    ASSERT_NO_FATAL_FAILURE(readertest::SetUpFtp(session, server, "inbox"));

    // Three tracks uploaded as T94 files and deleted after sending; the FTP server is stopped, so the first
    // upload waits for its greeting when the program is killed.
    const std::vector<std::string> tracks = {"401", "402", "403"};
    std::ofstream(session.Temp().File("work.script"))
        << SendTracksScript(tracks, 3000, "fill \"Send to FTP Server (see Setup)\" 1\nfill \"Send as a T94 File\" 1\n");
    ASSERT_EQ(::kill(server.Pid(), SIGSTOP), 0);
    const std::string stateLine = RunUntilStateThenKill(session.DataDir(), session.Temp().File("work.script"));
    ASSERT_EQ(::kill(server.Pid(), SIGCONT), 0);
    ASSERT_NO_FATAL_FAILURE(ExpectQueuedAndDeleted(stateLine, tracks));
    EXPECT_TRUE(server.Files("inbox").empty());

    ASSERT_NO_FATAL_FAILURE(ExpectQueuedAgainAndSent(
        session.RunScript("state\nsettle 90\nstate\nquit\n", {}, "2025-03-21 10:00:00"), session.DataDir()));

    // Each track's report arrived once under its own name, whole, with its railcar; no partial upload is left.
    const std::vector<std::string> files = server.Files("inbox");
    ASSERT_EQ(files.size(), 3u);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        ASSERT_TRUE(files[i].starts_with("KVT T94 " + tracks[i] + " ")) << files[i];
        EXPECT_EQ(server.File("inbox/" + files[i]), testsupport::WithServerLineEnds(session.ReadData(files[i])));
        EXPECT_NE(server.File("inbox/" + files[i]).value_or("").find("UP  000000" + std::to_string(3000 + i)),
                  std::string::npos);
    }
}

}  // namespace
