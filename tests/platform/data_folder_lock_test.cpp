#include "platform/data_folder_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

TEST(DataFolderLockTest, OneHolderPerFolderUntilItGoes) {
    testsupport::TempFolder temp;
    const std::filesystem::path yard = temp.Path() / "yard";
    const std::filesystem::path other = temp.Path() / "other";
    std::filesystem::create_directories(yard);
    std::filesystem::create_directories(other);
    std::string error;

    auto first = std::make_unique<DataFolderLock>();
    ASSERT_EQ(first->Take(yard, error), DataFolderLock::Result::Taken) << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(yard / DataFolderLock::kFileName));
    EXPECT_EQ(first->Take(yard, error), DataFolderLock::Result::Taken) << "the holder asking again";

    DataFolderLock second;
    EXPECT_EQ(second.Take(yard, error), DataFolderLock::Result::InUse);
    DataFolderLock beside;
    EXPECT_EQ(beside.Take(other, error), DataFolderLock::Result::Taken) << error;

    first.reset();
    EXPECT_EQ(second.Take(yard, error), DataFolderLock::Result::Taken) << error;
}

TEST(DataFolderLockTest, ALinkOrAMissingFolderIsAFailureWithItsCause) {
    testsupport::TempFolder temp;
    std::filesystem::create_symlink(temp.File("elsewhere"), temp.Path() / DataFolderLock::kFileName);
    const struct {
        const char* what;
        std::filesystem::path folder;
        const char* cause;
    } cases[] = {
        {"a link in place of the lock file", temp.Path(), "Too many levels of symbolic links"},
        {"no folder", temp.Path() / "missing", "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataFolderLock lock;
        std::string error;
        EXPECT_EQ(lock.Take(c.folder, error), DataFolderLock::Result::Failed);
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    }
    EXPECT_FALSE(std::filesystem::exists(temp.File("elsewhere")));
}

}  // namespace
}  // namespace platform
