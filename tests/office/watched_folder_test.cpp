// The folder an FTP server writes into (and a Maildir's new/), watched with inotify, on the fake clock.
#include "office/receive/watched_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/manual_clock.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr std::uint32_t kQuietMs = 2000;

struct Watched {
    explicit Watched(std::uint64_t largest = 1 << 20) {
        std::filesystem::create_directories(folder());
        office::WatchedFolder::Options options{folder(), root.Path() / "done", "", root.Path() / "refused", kQuietMs,
                                               largest};
        watched = std::make_unique<office::WatchedFolder>(
            options, clock,
            [this](const std::string& name, const std::string& bytes) {
                if (failing) return platform::Status::IoError("the database is away");
                taken.emplace_back(name, bytes);
                return platform::Status::Ok();
            },
            [this](const std::string& line) { log.push_back(line); });
    }
    std::filesystem::path folder() const { return root.Path() / "upload"; }
    void Write(const std::string& name, const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
        std::ofstream(folder() / name, std::ios::binary | mode) << bytes;
    }
    // The events read, the clock moved on and the files due taken.
    void Pass(std::uint32_t ms) {
        watched->HandleEvents();
        clock.AdvanceMs(ms);
        watched->TakeDue();
    }
    bool Exists(const std::filesystem::path& path) const { return std::filesystem::exists(path); }

    testsupport::TempFolder root;
    platform::ManualClock clock;
    bool failing = false;
    std::vector<std::pair<std::string, std::string>> taken;
    std::vector<std::string> log;
    std::unique_ptr<office::WatchedFolder> watched;
};

TEST(WatchedFolder, AFileWrittenInPlaceIsTakenOnceQuietForTheQuietTime) {
    Watched w;
    ASSERT_TRUE(w.watched->Start().ok());
    w.Write("KVT T94 201 0001.txt", "AEM first half");
    w.Pass(kQuietMs - 1);
    EXPECT_TRUE(w.taken.empty());  // not quiet long enough
    w.Write("KVT T94 201 0001.txt", " and the rest", std::ios::app);
    w.Pass(kQuietMs - 1);  // quiet for less than the time since the last change
    EXPECT_TRUE(w.taken.empty());
    w.Pass(1);
    ASSERT_EQ(w.taken.size(), 1u);
    EXPECT_EQ(w.taken[0].first, "KVT T94 201 0001.txt");
    EXPECT_EQ(w.taken[0].second, "AEM first half and the rest");
    EXPECT_FALSE(w.Exists(w.folder() / "KVT T94 201 0001.txt"));
    EXPECT_TRUE(w.Exists(w.root.Path() / "done" / "KVT T94 201 0001.txt"));
    w.Pass(kQuietMs * 3);
    EXPECT_EQ(w.taken.size(), 1u);  // taken once
}

TEST(WatchedFolder, AFileRenamedIntoPlaceIsTakenAtOnce) {
    Watched w;
    ASSERT_TRUE(w.watched->Start().ok());
    w.Write(".in-transfer", "EDI text");
    w.Pass(kQuietMs * 2);
    EXPECT_TRUE(w.taken.empty());  // a hidden file is someone's temporary file
    std::filesystem::rename(w.folder() / ".in-transfer", w.folder() / "report.txt");
    w.Pass(0);
    ASSERT_EQ(w.taken.size(), 1u);
    EXPECT_EQ(w.taken[0].second, "EDI text");
}

TEST(WatchedFolder, FilesThereAtTheStartAreTakenAfterTheQuietTime) {
    Watched w;
    w.Write("left from before.txt", "old report");
    ASSERT_TRUE(w.watched->Start().ok());
    EXPECT_EQ(w.watched->Waiting(), 1u);
    EXPECT_EQ(w.watched->MsUntilDue(), kQuietMs);
    w.Pass(kQuietMs);
    ASSERT_EQ(w.taken.size(), 1u);
    EXPECT_EQ(w.watched->MsUntilDue(), std::nullopt);
}

TEST(WatchedFolder, WhatIsNoRegularFileIsLeftAlone) {
    Watched w;
    ASSERT_TRUE(w.watched->Start().ok());
    std::filesystem::create_directory(w.folder() / "sub");
    std::ofstream(w.root.File("outside.txt")) << "a file outside the folder";
    std::filesystem::create_symlink(w.root.Path() / "outside.txt", w.folder() / "link.txt");
    ASSERT_EQ(::mkfifo((w.folder() / "pipe").c_str(), 0600), 0);
    w.Pass(kQuietMs);
    EXPECT_TRUE(w.taken.empty());
    EXPECT_TRUE(w.Exists(w.root.Path() / "outside.txt"));
}

// Names are names of files in the folder and nothing else: quotes, blanks, dots and 8-bit bytes included.
TEST(WatchedFolder, OddNamesAreOnlyNames) {
    Watched w;
    ASSERT_TRUE(w.watched->Start().ok());
    const std::vector<std::string> names = {"report..txt", "a \"quoted\" name;rm -rf", "caf\xE9.txt", "-n"};
    for (const std::string& name : names) w.Write(name, name);
    w.Pass(kQuietMs);
    ASSERT_EQ(w.taken.size(), names.size());
    for (const auto& [name, bytes] : w.taken) {
        EXPECT_EQ(name, bytes);
        EXPECT_TRUE(w.Exists(w.root.Path() / "done" / name)) << name;
    }
}

TEST(WatchedFolder, AFileLargerThanAReportIsRefusedUnread) {
    Watched w(1000);
    ASSERT_TRUE(w.watched->Start().ok());
    w.Write("huge.txt", std::string(1001, 'x'));
    w.Write("fits.txt", std::string(1000, 'y'));
    w.Pass(kQuietMs);
    ASSERT_EQ(w.taken.size(), 1u);
    EXPECT_EQ(w.taken[0].first, "fits.txt");
    EXPECT_TRUE(w.Exists(w.root.Path() / "refused" / "huge.txt"));
    ASSERT_EQ(w.log.size(), 1u);
    EXPECT_NE(w.log[0].find("\"huge.txt\" is refused: 1001 bytes"), std::string::npos) << w.log[0];
}

// A file the store did not take stays in the folder and is tried again after another quiet time.
TEST(WatchedFolder, AFileNotStoredIsTriedAgain) {
    Watched w;
    ASSERT_TRUE(w.watched->Start().ok());
    w.failing = true;
    w.Write("report.txt", "T94");
    w.Pass(kQuietMs);
    EXPECT_TRUE(w.taken.empty());
    EXPECT_TRUE(w.Exists(w.folder() / "report.txt"));
    ASSERT_EQ(w.log.size(), 1u);
    EXPECT_NE(w.log[0].find("tried again later: the database is away"), std::string::npos);
    w.failing = false;
    w.Pass(kQuietMs - 1);
    EXPECT_TRUE(w.taken.empty());
    w.Pass(1);
    ASSERT_EQ(w.taken.size(), 1u);
}

// A second file of a name already taken keeps both in the done folder.
TEST(WatchedFolder, TheSameNameTwiceKeepsBoth) {
    Watched w;
    ASSERT_TRUE(w.watched->Start().ok());
    w.Write("KVT T94 201 0001.txt", "first");
    w.Pass(kQuietMs);
    w.Write("KVT T94 201 0001.txt", "second");
    w.Pass(kQuietMs);
    ASSERT_EQ(w.taken.size(), 2u);
    std::ifstream first(w.root.Path() / "done" / "KVT T94 201 0001.txt");
    std::ifstream second(w.root.Path() / "done" / "KVT T94 201 0001.txt-2");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "first");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "second");
}

TEST(WatchedFolder, AMissingFolderIsSaidAtTheStart) {
    Watched w;
    std::filesystem::remove(w.folder());
    const platform::Status started = w.watched->Start();
    EXPECT_FALSE(started.ok());
    EXPECT_NE(started.message().find("cannot watch the folder"), std::string_view::npos);
}

}  // namespace
