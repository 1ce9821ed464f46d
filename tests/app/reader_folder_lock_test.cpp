// One program per data folder, whichever way each runs: while a headless run is live on a folder, a second
// headless run and a window refuse to start on it, and a run after it has ended starts as usual.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/reader_test_support.h"

extern char** environ;

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;

// A headless reader reading its script from a pipe: it runs until the pipe is closed.
class LiveHeadlessRun {
  public:
    explicit LiveHeadlessRun(const std::string& dataDir) {
        std::vector<std::string> args = {readertest::kReader,     "--headless", "--data-dir", dataDir, "--clock",
                                         readertest::kStartClock, "--script",   "-"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        stdin_ = toChild[1];
        stdout_ = fromChild[0];
    }
    ~LiveHeadlessRun() { End(); }

    // Runs one script line and gives the transcript line it answers with (empty when none comes in ten seconds).
    std::string Answer(const std::string& line) {
        const std::string text = line + "\n";
        if (::write(stdin_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
        std::string reply;
        char c = 0;
        pollfd p{stdout_, POLLIN, 0};
        while (reply.find('\n') == std::string::npos && ::poll(&p, 1, 10000) == 1 && ::read(stdout_, &c, 1) == 1) {
            reply += c;
        }
        return reply;
    }
    // Ends the script and gives the exit status.
    int End() {
        if (pid_ < 0) return -1;
        ::close(stdin_);
        ::close(stdout_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
};

TEST(ReaderFolderLockTest, ALiveHeadlessRunKeepsEveryOtherStartOffItsFolder) {
    ReaderSession session;
    LiveHeadlessRun live(session.DataDir());
    ASSERT_NE(live.Answer("state").find("\"event\":\"state\""), std::string::npos);

    const std::string errFile = session.Temp().File("second.err");
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string prefix;
    } starts[] = {
        {"a second headless run", {"--headless", "--data-dir", session.DataDir(), "--script", "/dev/null"}, ""},
        {"a window", {"--data-dir", session.DataDir()}, "env QT_QPA_PLATFORM=offscreen "},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.what);
        const ReaderRun refused = readertest::RunArgs(start.args, errFile, start.prefix);
        EXPECT_EQ(refused.status, 1) << "a failure at run time, not a usage error";
        EXPECT_EQ(readertest::LinesWith(refused.err, "aei-reader:"),
                  (std::vector<std::string>{"aei-reader: data folder in use: \"" + session.DataDir() + "\""}))
            << refused.err;
    }
    EXPECT_EQ(readertest::LinesWith(session.ReadData("maint log.txt"), "Start of program").size(), 1u);

    EXPECT_EQ(live.End(), 0);
    const ReaderRun next = session.RunScript("quit\n");
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(readertest::LinesWith(session.ReadData("maint log.txt"), "Start of program").size(), 2u);
}

}  // namespace
