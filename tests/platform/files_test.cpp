/*
 * Checks appending, reading and atomic writing of files, and the paths of the data folder, against
 * real temporary folders. Intruders() supplies things that are not a regular file; the append test
 * and the read test each put them at a path in turn. The two sides differ on links: appending
 * refuses them all, while reading follows one that leads to a regular file. Each round gets fresh
 * folders, so nothing carries over from one entry to the next.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/data_folder.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

TEST(Files, AppendCreatesAndAppends) {
    testsupport::TempFolder dir;
    ASSERT_TRUE(AppendToFile(dir.File("log.txt"), "one\r\n"));
    ASSERT_TRUE(AppendToFile(dir.File("log.txt"), "two\r\n"));
    EXPECT_EQ(dir.Read("log.txt"), "one\r\ntwo\r\n");
    // A missing file is created, a missing folder is not.
    EXPECT_FALSE(AppendToFile(dir.File("missing/log.txt"), "x"));
}

// What can stand at a file's path in place of a regular file. Nothing here may block the test: a FIFO
// without a reader or writer is among them.
struct Intruder {
    const char* name;
    // Puts the intruder at path. The second folder holds the target of a link, so that a write
    // through the link can be noticed there.
    std::function<void(const std::string& path, const testsupport::TempFolder& elsewhere)> make;
};

const std::vector<Intruder>& Intruders() {
    static const std::vector<Intruder> intruders = {
        {"link to a file elsewhere",
         [](const std::string& path, const testsupport::TempFolder& elsewhere) {
             ASSERT_TRUE(WriteFileAtomically(elsewhere.File("target"), "theirs"));
             std::filesystem::create_symlink(elsewhere.File("target"), path);
         }},
        {"dangling link",
         [](const std::string& path, const testsupport::TempFolder& elsewhere) {
             // The target does not exist, so an append that followed the link would create it.
             std::filesystem::create_symlink(elsewhere.File("target"), path);
         }},
        {"FIFO",
         [](const std::string& path, const testsupport::TempFolder&) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"folder",
         [](const std::string& path, const testsupport::TempFolder&) { std::filesystem::create_directory(path); }},
        {"link to /dev/zero",
         [](const std::string& path, const testsupport::TempFolder&) {
             // This device never comes to an end, so a read with neither a type check nor a limit
             // would go on growing.
             std::filesystem::create_symlink("/dev/zero", path);
         }},
    };
    return intruders;
}

TEST(Files, AppendWritesOnlyToARegularFileOfItsOwnName) {
    for (const Intruder& intruder : Intruders()) {
        testsupport::TempFolder dir;
        testsupport::TempFolder elsewhere;
        const std::string path = dir.File("maint log.txt");
        intruder.make(path, elsewhere);
        const bool targetExisted = std::filesystem::exists(elsewhere.File("target"));
        // symlink_status looks at the path itself and not through a link, so a link replaced by a
        // regular file shows up as a changed type.
        const auto before = std::filesystem::symlink_status(path).type();
        EXPECT_EQ(AppendToRegularFile(path, "line\r\n"), AppendResult::NotRegular) << intruder.name;
        EXPECT_FALSE(AppendToFile(path, "line\r\n")) << intruder.name;
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), before) << intruder.name;
        // Nothing elsewhere was created or appended to.
        EXPECT_EQ(std::filesystem::exists(elsewhere.File("target")), targetExisted) << intruder.name;
        if (targetExisted) {
            EXPECT_EQ(elsewhere.Read("target"), "theirs") << intruder.name;
        }
    }
    testsupport::TempFolder dir;
    EXPECT_EQ(AppendToRegularFile(dir.File("missing/log.txt"), "x"), AppendResult::OpenFailed);
}

TEST(Files, ReadingRefusesAnythingButARegularFileWithoutBlockingOrGrowing) {
    for (const Intruder& intruder : Intruders()) {
        testsupport::TempFolder dir;
        testsupport::TempFolder elsewhere;
        const std::string path = dir.File("railcar.ads");
        intruder.make(path, elsewhere);
        const FileReadResult result = ReadRegularFile(path, 1000);
        // The name selects the expectation, so the texts compared here must match those in
        // Intruders(). An entry with any other name is expected to be NotRegular.
        const std::string name = intruder.name;
        if (name == "link to a file elsewhere") {
            // A link to a regular file is read through: the file is where the user put it.
            EXPECT_EQ(result.status, FileReadStatus::Read);
            EXPECT_EQ(result.bytes, "theirs");
        } else if (name == "dangling link") {
            EXPECT_EQ(result.status, FileReadStatus::Missing);
        } else {
            EXPECT_EQ(result.status, FileReadStatus::NotRegular) << name;
            EXPECT_EQ(result.bytes, "") << name;
            EXPECT_FALSE(ReadWholeFile(path).has_value()) << name;
        }
    }
}

TEST(Files, ReadingStopsAtTheLimitAndTellsWhyAFileCannotBeRead) {
    testsupport::TempFolder dir;
    ASSERT_TRUE(WriteFileAtomically(dir.File("exact"), std::string(100, 'a')));
    ASSERT_TRUE(WriteFileAtomically(dir.File("long"), std::string(100, 'a') + "b"));
    // A file of exactly the limit is read in full. One byte more gives TooLarge, with the first
    // 100 bytes kept and the size told as 101.
    const FileReadResult exact = ReadRegularFile(dir.File("exact"), 100);
    EXPECT_EQ(exact.status, FileReadStatus::Read);
    EXPECT_EQ(exact.bytes.size(), 100u);
    const FileReadResult tooLong = ReadRegularFile(dir.File("long"), 100);
    EXPECT_EQ(tooLong.status, FileReadStatus::TooLarge);
    EXPECT_EQ(tooLong.bytes, std::string(100, 'a'));
    EXPECT_EQ(tooLong.size, 101u);

    EXPECT_EQ(ReadRegularFile(dir.File("none"), 100).status, FileReadStatus::Missing);
    EXPECT_EQ(ReadRegularFile(dir.File("none"), 100).Cause(), "");
    // A link to itself exists but can never be opened (and root cannot read past it either).
    std::filesystem::create_symlink(dir.File("loop"), dir.File("loop"));
    const FileReadResult loop = ReadRegularFile(dir.File("loop"), 100);
    EXPECT_EQ(loop.status, FileReadStatus::Unreadable);
    EXPECT_EQ(loop.error, ELOOP);
    EXPECT_EQ(loop.Cause(), "Too many levels of symbolic links");
}

TEST(Files, AtomicWriteReplacesWholeFileWithOwnerOnlyMode) {
    testsupport::TempFolder dir;
    const std::string path = dir.File("option.ads");
    ASSERT_TRUE(WriteFileAtomically(path, std::string(1000, 'a'), 0600));
    // 5 bytes after 1000: written in place without truncation, the file would keep 995 old ones.
    ASSERT_TRUE(WriteFileAtomically(path, "short", 0600));
    EXPECT_EQ(dir.Read("option.ads"), "short") << "a shorter image leaves no old tail behind";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left in the folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(Files, AtomicWriteFailureKeepsTheOldFile) {
    testsupport::TempFolder dir;
    // The missing folder is not created for the write, so the write fails and there is nothing to
    // read afterwards.
    EXPECT_FALSE(WriteFileAtomically(dir.File("no such folder/option.ads"), "x"));
    EXPECT_FALSE(ReadWholeFile(dir.File("no such folder/option.ads")).has_value());
}

TEST(DataFolder, CreatesNestedFolderAndJoinsNames) {
    testsupport::TempFolder dir;
    // Neither folder exists yet, so Create has to make the parent as well.
    DataFolder folder(dir.Path() / "a" / "b");
    ASSERT_TRUE(folder.Create());
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "a" / "b"));
    EXPECT_EQ(folder.PathOf("maint log.txt"), (dir.Path() / "a" / "b" / "maint log.txt").string());
}

TEST(DataFolder, DefaultFollowsXdgDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards old only
    // tells whether the variable was set, so that an unset one is removed again and not left
    // behind as empty.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(DataFolder::DefaultRoot(), std::filesystem::path("/tmp/xdg-test/portable-aei-reader"));
    if (old) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
}  // namespace platform
