// aei-tool reader-sim: the built executable on a pseudo-terminal, as a demo or a site uses it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_runner.h"

// POSIX leaves it to the program to declare this variable. It is handed to posix_spawn so the tool
// runs with the test's environment.
extern char** environ;

namespace {

const std::string kTool = AEI_BINARY_DIR "/app/aei-tool";

// The tool running with its standard output on a pipe.
class RunningTool {
  public:
    // The arguments are taken by value because argv points into these strings. The tool's path is
    // inserted before the pointers are collected, since an insertion can move the strings.
    explicit RunningTool(std::vector<std::string> args) {
        int fds[2];
        // Leaves both members at -1, so the destructor has nothing to kill or close.
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        args.insert(args.begin(), kTool);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number and not -1, so anything but zero is a failure.
        if (posix_spawn(&pid_, kTool.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        // The parent's write end is closed next. While it stayed open, reads would never see the
        // end of the output, and the loop in Stop would not finish.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    // Covers tests that end without Stop, by design or after a fatal check. The wait collects the
    // killed process so that it does not linger as a zombie.
    ~RunningTool() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    // One line of standard output, without its line end.
    std::string ReadLine() {
        // Reading byte by byte takes nothing past the line feed, so the later output is still in
        // the pipe for Stop. If the output ends early, what was read so far is returned.
        std::string line;
        char c = 0;
        while (::read(out_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    // Stops it as a user does; its exit status and the rest of its output.
    int Stop(std::string& rest) {
        // The output is drained before the wait, because a tool blocked on a full pipe could not
        // exit. The read loop ends when the tool closes its output.
        kill(pid_, SIGTERM);
        char buffer[512];
        for (ssize_t n; (n = ::read(out_, buffer, sizeof buffer)) > 0;)
            rest.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        waitpid(pid_, &status, 0);
        // The process has been collected and its number may be reused, so the destructor must not
        // signal it.
        pid_ = -1;
        // A tool that died from the signal gives -1, which sets it apart from one that caught
        // SIGTERM and exited with 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
};

std::string Exchange(platform::SerialPort& port, const std::string& command, std::size_t replyBytes) {
    EXPECT_TRUE(port.Write(std::span(reinterpret_cast<const std::uint8_t*>(command.data()), command.size()), 500).ok());
    std::string reply;
    // A reply can arrive in pieces, so reads are joined until the expected size is reached. The
    // limit of 50 rounds keeps a silent tool from hanging the test; the caller's comparison then
    // shows what is missing.
    for (int round = 0; round < 50 && reply.size() < replyBytes; ++round) {
        std::uint8_t buffer[256];
        const platform::SerialResult r = port.Read(std::span(buffer, sizeof buffer));
        if (!r.ok()) break;
        reply.append(reinterpret_cast<const char*>(buffer), r.bytes);
    }
    return reply;
}

TEST(ToolReaderSimTest, AnswersOnItsPseudoTerminalAndReportsWhatItReceived) {
    testsupport::TempFolder dir;
    std::ofstream(dir.File("tags.txt")) << "ABCDEFGHIJKLMNOPQRST\r\n";
    RunningTool sim({"reader-sim", "--pty", "--tags", dir.File("tags.txt")});
    // The tool prints the path of its terminal first, and the test has to read it before it can
    // open the other end.
    const std::string path = sim.ReadLine();
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;

    platform::SerialPort port;
    ASSERT_TRUE(port.Open(path).ok());
    ASSERT_TRUE(port.SetLineState(platform::SerialLineSettings{}).ok());
    port.SetReadTimeouts({20, 200});
    const std::string report = "#ABCDEFGHIJKLMNOPQRST&2025-03-21 09:05:03.000%0-0-00-0\r\n#Done\r\n";
    // The poll is a single byte with no line end, and the summary below lists it as "(poll)". The
    // expected size is passed so that Exchange returns as soon as the report is whole.
    EXPECT_EQ(Exchange(port, "\x05", report.size()), report);
    EXPECT_EQ(Exchange(port, "#505\r\n", 36), "#Model Bexlor-500 Ver 2.15 SN 1234\r\n");

    std::string rest;
    // The path line was read earlier, so the rest is just the closing summary: two commands, and
    // no tag left over because the poll fetched the one in the file.
    EXPECT_EQ(sim.Stop(rest), 0);
    EXPECT_EQ(rest, "received 2 commands: (poll) #505\n0 tag lines not fetched\n");
}

TEST(ToolReaderSimTest, ErrorModeAnswersErrorsAfterTheCount) {
    // Without --pty or --port the tool still prints a terminal path. With a count of 1, the first
    // command gets its normal reply and the second gets the error.
    RunningTool sim({"reader-sim", "--error-after", "1"});
    const std::string path = sim.ReadLine();
    platform::SerialPort port;
    ASSERT_TRUE(port.Open(path).ok());
    ASSERT_TRUE(port.SetLineState(platform::SerialLineSettings{}).ok());
    port.SetReadTimeouts({20, 200});
    EXPECT_EQ(Exchange(port, "#01\r\n", 7), "#Done\r\n");
    EXPECT_EQ(Exchange(port, "#01\r\n", 8), "#Error\r\n");
}

TEST(ToolReaderSimTest, BadArgumentsAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
        int status;  // 2 a usage error, 1 a failure at run time
    };
    const Case cases[] = {
        {{"reader-sim", "--pty", "--port", "/dev/null"}, "--pty and --port exclude each other", 2},
        {{"reader-sim", "--error-after", "many"}, "--error-after needs a number", 2},
        {{"reader-sim", "--tags", "/nonexistent/tags.txt"},
         "cannot read the tag file /nonexistent/tags.txt: No such file or directory",
         1},
        {{"reader-sim", "--port", "/nonexistent/rfcomm2"},
         "cannot open the serial line /nonexistent/rfcomm2: No such file or directory",
         1},
        {{"reader-sim", "extra"}, "takes no arguments", 2},
    };
    for (const Case& c : cases) {
        const testsupport::ToolRun run = testsupport::RunTool(c.args);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
