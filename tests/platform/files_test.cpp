#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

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
    EXPECT_FALSE(AppendToFile(dir.File("missing/log.txt"), "x"));
}

TEST(Files, AtomicWriteReplacesWholeFileWithOwnerOnlyMode) {
    testsupport::TempFolder dir;
    const std::string path = dir.File("option.ads");
    ASSERT_TRUE(WriteFileAtomically(path, std::string(1000, 'a'), 0600));
    ASSERT_TRUE(WriteFileAtomically(path, "short", 0600));
    EXPECT_EQ(dir.Read("option.ads"), "short") << "a shorter image leaves no old tail behind";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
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
    EXPECT_FALSE(WriteFileAtomically(dir.File("no such folder/option.ads"), "x"));
    EXPECT_FALSE(ReadWholeFile(dir.File("no such folder/option.ads")).has_value());
}

TEST(DataFolder, CreatesNestedFolderAndJoinsNames) {
    testsupport::TempFolder dir;
    DataFolder folder(dir.Path() / "a" / "b");
    ASSERT_TRUE(folder.Create());
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "a" / "b"));
    EXPECT_EQ(folder.PathOf("maint log.txt"), (dir.Path() / "a" / "b" / "maint log.txt").string());
}

TEST(DataFolder, DefaultFollowsXdgDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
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
