#include "core/store/data_folder_probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace core {
namespace {

// The probe writes, flushes and renames a file as a save does, and leaves nothing behind.
TEST(DataFolderProbeTest, AFolderThatTakesNoWritesIsNamedWithTheCause) {
    testsupport::TempFolder temp;
    const std::filesystem::path folder = temp.Path() / "data";
    std::filesystem::create_directories(folder);

    EXPECT_TRUE(ProbeDataFolderWrites(platform::DataFolder(folder)).ok());
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the probe is removed";

    {
        // A card that takes no more bytes.
        testsupport::FileSizeLimit full(8);
        ASSERT_TRUE(full.IsSet());
        const platform::Status problem = ProbeDataFolderWrites(platform::DataFolder(folder));
        ASSERT_TRUE(full.Lift());
        ASSERT_TRUE(problem.IsIoError());
        EXPECT_EQ(problem.message(),
                  "The data folder \"" + folder.string() +
                      "\" cannot be written (File too large). Nothing read or changed will be saved.");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    // A probe name already taken by a link is replaced, never written through.
    const std::string elsewhere = temp.File("elsewhere");
    std::filesystem::create_symlink(elsewhere, folder / "aei-reader write probe.tmp");
    EXPECT_TRUE(ProbeDataFolderWrites(platform::DataFolder(folder)).ok());
    EXPECT_FALSE(std::filesystem::exists(elsewhere));

    const platform::Status missing = ProbeDataFolderWrites(platform::DataFolder(temp.Path() / "gone"));
    ASSERT_TRUE(missing.IsIoError());
    EXPECT_NE(missing.message().find("(No such file or directory)"), std::string::npos) << missing.message();
}

}  // namespace
}  // namespace core
