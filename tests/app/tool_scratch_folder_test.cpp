// The private folder "aei-tool report" works in.
#include "app/tool/scratch_folder.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// TMPDIR pointed at a fresh folder for the life of the object.
class TempDirSetting {
  public:
    // The old value is copied because setenv may invalidate the pointer from getenv. The flag
    // tells an unset variable from one set to an empty text, so that the destructor can restore
    // either state.
    TempDirSetting() {
        const char* old = std::getenv("TMPDIR");
        had_ = old != nullptr;
        if (had_) saved_ = old;
        setenv("TMPDIR", folder_.Path().c_str(), 1);
    }
    ~TempDirSetting() {
        if (had_) {
            setenv("TMPDIR", saved_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    const fs::path& Path() const { return folder_.Path(); }

  private:
    // Members are destroyed after the destructor's body, so the variable is put back before this
    // folder goes away.
    testsupport::TempFolder folder_;
    bool had_ = false;
    std::string saved_;
};

// The mask keeps the set-user, set-group and sticky bits, so an unexpected one fails the
// comparison. A path that cannot be read gives 0, which matches neither expected mode.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

TEST(ScratchFolderTest, OnlyItsOwnerMayReadItAndItIsGoneWithTheObject) {
    const TempDirSetting temp;
    fs::path path;
    {
        const tool::ScratchFolder scratch;
        path = scratch.Path();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.parent_path(), temp.Path());
        EXPECT_EQ(ModeOf(path), 0700u);
        ASSERT_TRUE(scratch.Put("option.ads", "secret"));
        EXPECT_EQ(ModeOf(path / "option.ads"), 0600u);
        // An entry that did not come from Put must go too, so removing just the known files would
        // not be enough.
        fs::create_directory(path / "left by the store");
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::is_empty(temp.Path()));
}

TEST(ScratchFolderTest, AnInterruptWaitsUntilTheFolderIsGoneAndThenEndsTheRun) {
    const TempDirSetting temp;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        // The child inherits TMPDIR, so its scratch folder is made where the parent looks
        // afterwards. It leaves through _exit, so it does not run the test program's own exit work
        // a second time.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            {
                // Must be declared before the scratch folder. Destruction runs in reverse, so the
                // folder is removed first and the signals are let through after that, when the
                // pending one ends the process.
                const tool::SignalsHeldBack held;
                const tool::ScratchFolder scratch;
                if (!scratch.Put("railcar.ads", "copy")) ::_exit(3);
                ::kill(::getpid(), signal);  // as a user's Ctrl-C would come in the middle of the run
                (void)!::write(pipeFds[1], "alive", 5);
            }
            ::_exit(0);  // never reached: the signal acts once it is no longer held
        }
        ::close(pipeFds[1]);
        // The child writes "alive" after sending itself the signal, so these five bytes show that
        // the signal was held back. If the child dies earlier, the read returns 0 and the text
        // stays empty.
        char buffer[8] = {};
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "alive") << signal;
        // The child must be ended by the signal itself and not by an exit. The message prints the
        // exit status, where 3 means that the file could not be put in the folder.
        ASSERT_TRUE(WIFSIGNALED(status)) << signal << ": exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(fs::is_empty(temp.Path())) << signal;
    }
}

}  // namespace
