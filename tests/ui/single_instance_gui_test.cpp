/*
 * Checks that one program at a time holds a data folder. The first claim on a folder leaves a lock
 * file there and keeps a callback; a later claim on the same folder reports that the program is
 * running and makes the first holder's callback run. Claims on different folders do not disturb
 * each other, and a claim ends with its object.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/ui/qt_application.h"
#include "ui/qt/single_instance.h"

namespace {

TEST(SingleInstanceTest, ASecondStartOnTheSameFolderRaisesTheFirstAndOtherFoldersRunBesideIt) {
    uitest::QtApplication();
    testsupport::TempFolder temp;
    const std::filesystem::path yard = temp.Path() / "yard";
    const std::filesystem::path other = temp.Path() / "other";
    std::filesystem::create_directories(yard);
    std::filesystem::create_directories(other);
    std::string error;

    int raised = 0;
    ui::SingleInstance first;
    ASSERT_EQ(first.ClaimFolder(
                  yard, [&] { ++raised; }, error),
              ui::SingleInstance::Claim::First)
        << error;
    EXPECT_TRUE(std::filesystem::exists(yard / "aei-reader.lock"));

    ui::SingleInstance second;
    EXPECT_EQ(second.ClaimFolder(
                  yard, [] {}, error),
              ui::SingleInstance::Claim::AlreadyRunning);
    // The request reaches the first instance through the Qt event loop, so the test has to let it
    // run: at most 200 waits of 10 ms, about two seconds, ending as soon as the callback has
    // counted.
    for (int i = 0; i < 200 && raised == 0; ++i) QTest::qWait(10);
    EXPECT_EQ(raised, 1) << "the running window is asked to come to the front";

    ui::SingleInstance beside;
    EXPECT_EQ(beside.ClaimFolder(
                  other, [] {}, error),
              ui::SingleInstance::Claim::First)
        << error;
    EXPECT_NE(ui::SingleInstance::SocketName(yard), ui::SingleInstance::SocketName(other));
}

TEST(SingleInstanceTest, TheFolderIsFreeAgainWhenTheProgramEnds) {
    uitest::QtApplication();
    testsupport::TempFolder temp;
    std::string error;
    {
        // The inner scope ends the claim: destroying this object must free the folder for the next
        // one.
        ui::SingleInstance running;
        ASSERT_EQ(running.ClaimFolder(
                      temp.Path(), [] {}, error),
                  ui::SingleInstance::Claim::First);
    }
    ui::SingleInstance next;
    EXPECT_EQ(next.ClaimFolder(
                  temp.Path(), [] {}, error),
              ui::SingleInstance::Claim::First)
        << error;
}

}  // namespace
