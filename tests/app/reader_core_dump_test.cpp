// The running reader holds the setup's mail and FTP passwords in memory: it is not dumpable (no core file, no
// other process of its user may read its memory) unless a developer asks for core dumps with AEI_CORE_DUMPS=1.
// Seen from outside as the system shows it: the files in /proc of a process that is not dumpable belong to root.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/reader_test_support.h"

namespace {

struct DumpCase {
    const char* setting;  // AEI_CORE_DUMPS (null: not set)
    bool dumpable;
};

// A headless run whose script is a pipe held open, so that it stays up until the test closes it. Where the
// test runs as root the reader runs as "nobody", whose process files are its own only while it is dumpable.
class HeldRun {
  public:
    HeldRun(const std::string& dataDir, const DumpCase& c, uid_t user, gid_t group) {
        if (::pipe(in_) != 0 || ::pipe(out_) != 0) return;
        pid_ = ::fork();
        if (pid_ != 0) {
            ::close(in_[0]);
            ::close(out_[1]);
            return;
        }
        ::dup2(in_[0], 0);
        ::dup2(out_[1], 1);
        ::close(in_[1]);
        ::close(out_[0]);
        if (c.setting) {
            ::setenv("AEI_CORE_DUMPS", c.setting, 1);
        } else {
            ::unsetenv("AEI_CORE_DUMPS");
        }
        if (::geteuid() != user && (::setgid(group) != 0 || ::setuid(user) != 0)) ::_exit(126);
        ::execl(readertest::kReader.c_str(), "aei-reader", "--headless", "--data-dir", dataDir.c_str(), "--script", "-",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ~HeldRun() {
        End();
        if (out_[0] >= 0) ::close(out_[0]);
    }
    pid_t Pid() const { return pid_; }

    // Sends one line and reads the output up to a line holding `until`; false when the output ends first.
    bool Ask(const std::string& line, const std::string& until) {
        if (::write(in_[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
        std::string seen;
        char buffer[4096];
        while (seen.find(until) == std::string::npos) {
            const ssize_t n = ::read(out_[0], buffer, sizeof buffer);
            if (n <= 0) return false;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    // Ends the script and returns the exit status.
    int End() {
        if (in_[1] >= 0) ::close(in_[1]);
        in_[1] = -1;
        if (pid_ <= 0 || waited_) return status_;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

  private:
    int in_[2] = {-1, -1};
    int out_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool waited_ = false;
    int status_ = -1;
};

TEST(ReaderCoreDumpTest, TheProcessIsDumpableOnlyWhenADeveloperAsksForDumps) {
    uid_t user = ::geteuid();
    gid_t group = ::getegid();
    if (user == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) GTEST_SKIP() << "runs as root and there is no user nobody to run the reader as";
        user = nobody->pw_uid;
        group = nobody->pw_gid;
    }
    const std::vector<DumpCase> cases = {{nullptr, false}, {"1", true}, {"0", false}, {"", false}, {"yes", false}};
    for (const DumpCase& c : cases) {
        const std::string name = c.setting ? std::string("AEI_CORE_DUMPS=") + c.setting : "unset";
        testsupport::TempFolder temp;
        const std::string data = temp.File("data");
        ASSERT_EQ(::chown(temp.Path().c_str(), user, group), 0);
        HeldRun run(data, c, user, group);
        ASSERT_GT(run.Pid(), 0);
        // Once the state is printed the reader has long been past its start.
        ASSERT_TRUE(run.Ask("state\n", "\"event\":\"state\"")) << name << ": exit " << run.End();
        struct stat info {};
        ASSERT_EQ(::stat(("/proc/" + std::to_string(run.Pid()) + "/status").c_str(), &info), 0)
            << name << ": " << errno;
        EXPECT_EQ(info.st_uid, c.dumpable ? user : 0u) << name;
        EXPECT_EQ(run.End(), 0) << name;
    }
}

}  // namespace
