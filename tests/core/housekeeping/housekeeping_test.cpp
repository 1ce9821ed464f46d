#include "core/housekeeping/housekeeping.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/queues/output_queue.h"
#include "core/records/output_message.h"
#include "core/records/record_layout.h"
#include "tests/support/track_store_fixture.h"

namespace core {
namespace {

// Seconds in a day, unsigned like the 32-bit stamps it is subtracted from.
constexpr std::uint32_t kDay = 86400;

// The store over a temp data folder with an output queue and the housekeeping on top.
class HousekeepingWorld {
  public:
    // Members are built in the order they are declared, not the order written here. `queue` uses
    // the store's parts and `housekeeping` uses both, so `store` must stay first and
    // `housekeeping` last; destruction then runs in the safe reverse order.
    HousekeepingWorld()
        : store(std::make_unique<testsupport::TrackStoreFixture>()),
          queue(std::make_unique<OutputQueue>(store->diag, store->clock)),
          housekeeping(store->diag, store->folder, store->clock, *store->settings, *queue, *store->vehicles) {}

    std::uint32_t Now() const { return platform::LocalStamp32(store->clock); }
    std::uint32_t LastCleanUpTime() const { return store->settings->GetSetupRecord().LastCleanUpTime; }
    void SetLastCleanUpTime(std::uint32_t time) {
        // The whole setup record is read, changed in one field and written back, so the other
        // settings keep their values. The write can itself save the options, which is why the gate
        // test takes its save count after this call.
        SetupRecord setup = store->settings->GetSetupRecord();
        setup.LastCleanUpTime = time;
        store->settings->UpdateSetupRecord(setup);
    }
    void SetOemStatusFolder(const std::string& folder) {
        SetupRecord setup = store->settings->GetSetupRecord();
        SetText(setup.OemStatusFolder, folder.c_str());
        store->settings->UpdateSetupRecord(setup);
    }
    void AdvanceSeconds(std::int64_t seconds) { store->clock.AdvanceMs(seconds * 1000); }

    std::string PathOf(const std::string& name) const { return store->folder.PathOf(name); }
    void MakeFile(const std::string& name, const std::string& bytes = "report\r\n") const {
        // Binary mode keeps "\r\n" and the byte count exactly as given, which the log size tests
        // depend on.
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(PathOf(name)); }
    std::string Read(const std::string& name) const { return store->dir.Read(name); }

    // The maintenance log's texts without their stamps.
    std::vector<std::string> MaintTexts() const {
        std::vector<std::string> texts;
        std::istringstream in(Read("maint log.txt"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The stamp takes the first 21 characters of a line. Shorter lines, such as the
            // padding at the end of a made-up log, are kept whole so that `substr` is never asked
            // to start past the end.
            texts.push_back(line.size() > 21 ? line.substr(21) : line);
        }
        return texts;
    }
    bool MaintLogHas(const std::string& text) const {
        for (const std::string& t : MaintTexts()) {
            if (t == text) return true;
        }
        return false;
    }

    int Queue(int type, const char* fileToSend, const char* sourceFileName, const std::string& bodyFile = "") {
        OutputMessage m = EmptyOutputMessage();
        m.messageType = type;
        m.creationTime = Now() - 10;
        SetText(m.fileToSend, fileToSend);
        SetText(m.sourceFileName, sourceFileName);
        SetText(m.bodyFile, bodyFile.c_str());
        return queue->AddOutMessage(m).value_or(-1);  // -1: the queue is full
    }

    std::unique_ptr<testsupport::TrackStoreFixture> store;
    std::unique_ptr<OutputQueue> queue;
    Housekeeping housekeeping;
};

class HousekeepingTest : public ::testing::Test {
  protected:
    HousekeepingWorld world;
};

// ---- the once-a-minute gate ----

struct GateCase {
    const char* what;
    platform::LocalTime clock;
    // Relative cases follow the stamp of the case's own clock: an offset of -59 means 59 seconds
    // ago and 3600 means an hour in the future.
    bool lastRelativeToNow;  // last is now + lastOffset; otherwise last is lastOffset itself
    std::int64_t lastOffset;
    bool runs;
};

TEST(HousekeepingGateTest, RunsOnlyAMinuteAfterTheLastRunOrAfterTheClockWasSetBack) {
    const platform::LocalTime spring{2025, 3, 21, 9, 5, 3};
    // The set-back cases show that a last run later than now does not block the clean-up for good,
    // yet the stamp must still have reached 60: 30 seconds after 1970 is refused and 60 seconds is
    // accepted. The same rule fits a last run of 0, which only needs a clock of 60 or more.
    const GateCase cases[] = {
        {"never ran", spring, false, 0, true},
        {"59 seconds after the last run", spring, true, -59, false},
        {"60 seconds after the last run", spring, true, -60, true},
        {"clock set back an hour", spring, true, 3600, true},
        {"last run at the end of the 32-bit range", spring, false, 0xFFFFFFF0, true},
        {"clock before 1900, never ran", {1899, 12, 31, 23, 0, 0}, false, 0, false},
        {"clock before 1900 after a run", {1899, 12, 31, 23, 0, 0}, false, 1742547903, false},
        {"clock set back to 30 seconds after 1970", {1970, 1, 1, 0, 0, 30}, false, 1742547903, false},
        {"clock set back to 60 seconds after 1970", {1970, 1, 1, 0, 1, 0}, false, 1742547903, true},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.what);
        HousekeepingWorld world;
        world.store->clock.Set(c.clock);
        const std::uint32_t now = world.Now();
        // The sum is made in 64 bits because the offset is signed and may be negative, and only
        // the result is narrowed to a 32-bit stamp.
        const auto last = static_cast<std::uint32_t>(c.lastRelativeToNow ? now + c.lastOffset : c.lastOffset);
        world.SetLastCleanUpTime(last);
        world.MakeFile("KVT T94 A 0001.txt");
        const int savesBefore = world.store->files.optionSaves;

        world.housekeeping.CleanUp();

        // The report file shows whether the run took place. A refused run must also leave the
        // stored time alone and save nothing, while an accepted one stores the current time with
        // exactly one save.
        EXPECT_EQ(!world.Exists("KVT T94 A 0001.txt"), c.runs);
        EXPECT_EQ(world.LastCleanUpTime(), c.runs ? now : last);
        EXPECT_EQ(world.store->files.optionSaves, savesBefore + (c.runs ? 1 : 0));
    }
}

TEST_F(HousekeepingTest, ASecondCallWithinAMinuteDoesNothing) {
    world.housekeeping.CleanUp();
    const std::uint32_t first = world.LastCleanUpTime();
    EXPECT_EQ(first, world.Now());

    world.AdvanceSeconds(59);
    world.MakeFile("FTP KVT T94 A 0001.txt");
    world.housekeeping.CleanUp();
    EXPECT_TRUE(world.Exists("FTP KVT T94 A 0001.txt"));
    // A refused call does not move the stored time. If it did, frequent calls would keep pushing
    // the next run away and nothing would ever be cleaned.
    EXPECT_EQ(world.LastCleanUpTime(), first);

    world.AdvanceSeconds(1);
    world.housekeeping.CleanUp();
    EXPECT_FALSE(world.Exists("FTP KVT T94 A 0001.txt"));
    EXPECT_EQ(world.LastCleanUpTime(), first + 60);
    // The trace is balanced on every exit.
    EXPECT_TRUE(world.store->diag.RecentFunctions().empty());
}

// ---- message files ----

TEST_F(HousekeepingTest, MessageFilesStayWhileQueuedAndGoAfter) {
    const std::string body = world.PathOf("BODY TEXT Yard 1 0007.txt");
    world.MakeFile("KVT T94 A 0001.txt");      // e-mail, by name
    world.MakeFile("KVT TEXT A 0002.txt");     // e-mail, by full path
    world.MakeFile("FTP KVT T94 A 0003.txt");  // FTP copy, sent under the report's name
    world.MakeFile("KVT T94 A 0003.txt");
    world.MakeFile("BTTag 0004.txt");  // forwarded tag: only a source file name
    world.MakeFile("BODY TEXT Yard 1 0007.txt");
    const int byName = world.Queue(kMessageEmail, "KVT T94 A 0001.txt", "KVT T94 A 0001.txt", body);
    // The queue may name a file with or without its folder, and both spellings must protect it.
    const int byPath = world.Queue(kMessageEmail, world.PathOf("KVT TEXT A 0002.txt").c_str(), "");
    // One FTP message protects two files, the copy it sends and the report that the copy was made
    // from.
    const int ftp = world.Queue(kMessageFtp, "FTP KVT T94 A 0003.txt", "KVT T94 A 0003.txt");
    const int tag = world.Queue(kMessageBluetoothTag, "", "BTTag 0004.txt");
    ASSERT_GE(byName, 0);
    ASSERT_GE(byPath, 0);
    ASSERT_GE(ftp, 0);
    ASSERT_GE(tag, 0);

    world.housekeeping.CleanUp();
    for (const char* name : {"KVT T94 A 0001.txt", "KVT TEXT A 0002.txt", "FTP KVT T94 A 0003.txt",
                             "KVT T94 A 0003.txt", "BTTag 0004.txt", "BODY TEXT Yard 1 0007.txt"}) {
        EXPECT_TRUE(world.Exists(name)) << name;
    }

    for (const int index : {byName, byPath, ftp, tag}) world.queue->RemoveOutMessage(index);
    // Without this minute the second call would be refused and the files would stay for the wrong
    // reason.
    world.AdvanceSeconds(60);
    world.housekeeping.CleanUp();
    for (const char* name : {"KVT T94 A 0001.txt", "KVT TEXT A 0002.txt", "FTP KVT T94 A 0003.txt",
                             "KVT T94 A 0003.txt", "BTTag 0004.txt", "BODY TEXT Yard 1 0007.txt"}) {
        EXPECT_FALSE(world.Exists(name)) << name;
    }
}

TEST_F(HousekeepingTest, BodyFilesAreKeptOnlyByAMessageBodyWithTheirFullPath) {
    world.MakeFile("BODY TEXT A 0001.txt");
    world.MakeFile("BODY TEXT B 0002.txt");
    world.MakeFile("BODY TEXT C 0003.txt");
    ASSERT_GE(world.Queue(kMessageEmail, "KVT T94 A 0001.txt", "", world.PathOf("BODY TEXT A 0001.txt")), 0);
    // A body named without its folder, or a body file queued as the file to send, does not keep it.
    ASSERT_GE(world.Queue(kMessageEmail, "KVT T94 B 0002.txt", "", "BODY TEXT B 0002.txt"), 0);
    // This message names the body file as its file to send and as its source, but body files are
    // compared with the message bodies only, so it is deleted although a message refers to it.
    ASSERT_GE(world.Queue(kMessageEmail, "BODY TEXT C 0003.txt", "BODY TEXT C 0003.txt"), 0);

    world.housekeeping.CleanUp();

    EXPECT_TRUE(world.Exists("BODY TEXT A 0001.txt"));
    EXPECT_FALSE(world.Exists("BODY TEXT B 0002.txt"));
    EXPECT_FALSE(world.Exists("BODY TEXT C 0003.txt"));
}

TEST_F(HousekeepingTest, PatternsMatchWithoutRegardToCaseAndSpareEverythingElse) {
    const char* gone[] = {
        "BTTag 0001.txt",  "TCPIPTag 0002.txt",      "aei01003.txt",      "AEI02004.TXT",
        "kvt t94 x 1.txt", "Ftp KVT T94 A 0001.txt", "body text y 1.txt", "FTP Test Portable 03-21-2025 090503.txt"};
    // Near misses: "KVT.txt" has no blank and T after KVT, "FTPX 1.txt" has no blank after FTP,
    // "xaei1.txt" starts with another letter, and the last name goes on after ".txt".
    const char* kept[] = {"maint log.txt", "comm log.txt", "tag data.txt",  "option.ads", "railcar.ads",
                          "KVT.txt",       "FTPX 1.txt",   "KVT T94 A.csv", "xaei1.txt",  "BTTag 0001.txt.bak"};
    for (const char* name : gone) world.MakeFile(name);
    for (const char* name : kept) world.MakeFile(name);
    // The folder's name fits a report pattern, so only its being a folder spares it.
    std::filesystem::create_directory(world.PathOf("KVT T94 folder.txt"));
    std::filesystem::create_directory(world.PathOf("dir"));
    std::ofstream(world.PathOf("dir/KVT T94 inside.txt")) << "x";  // only the data folder itself is cleaned

    world.housekeeping.CleanUp();

    for (const char* name : gone) EXPECT_FALSE(world.Exists(name)) << name;
    for (const char* name : kept) EXPECT_TRUE(world.Exists(name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(world.PathOf("KVT T94 folder.txt")));
    EXPECT_TRUE(world.Exists("dir/KVT T94 inside.txt"));
}

TEST_F(HousekeepingTest, TemporaryFilesLeftByAnInterruptedSaveGoOnceAMinuteOld) {
    // The form is a dot, the name of the real file, another dot and six letters or digits.
    const char* stale[] = {".railcar.ads.a1B2c3", ".option.ads.ZZZZZZ", ".KVT T94 201 0000.txt.x0x0x0"};
    // Each name breaks that form in one place or more: a suffix of two characters, a hyphen in the
    // suffix, no leading dot, and no suffix at all. They are made just as old as the stale ones,
    // so their age is not what saves them.
    const char* kept[] = {".railcar.ads.ab", ".option.ads.abc-ef", "railcar.ads.abcdef", ".hidden"};
    for (const char* name : stale) world.MakeFile(name);
    for (const char* name : kept) world.MakeFile(name);
    world.MakeFile(".yardtrk.ads.fresh1");
    // File times come from the system's file clock, not from the world's manual clock, so the age
    // is set on the files themselves. Five minutes is well past the one-minute limit, while the
    // fresh file keeps the time of its creation.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const char* name : stale) std::filesystem::last_write_time(world.PathOf(name), old);
    for (const char* name : kept) std::filesystem::last_write_time(world.PathOf(name), old);

    world.housekeeping.CleanUp();

    for (const char* name : stale) EXPECT_FALSE(world.Exists(name)) << name;
    for (const char* name : kept) EXPECT_TRUE(world.Exists(name)) << name;
    EXPECT_TRUE(world.Exists(".yardtrk.ads.fresh1")) << "a replacement still being written stays";
}

// ---- logs ----

// A log of whole lines of 100 bytes (98 characters and "\r\n") padded to the exact size with a last line.
std::string LinesOfSize(std::size_t size, char fill) {
    std::string log;
    // Every full line starts with its own number, so a cut at the wrong line changes the text and
    // not just the length. For 250001 bytes the loop writes 2500 lines, and the one byte left over
    // becomes a last line without an ending.
    for (int n = 0; log.size() + 100 <= size; ++n) {
        std::string line = std::to_string(n);
        line.resize(98, fill);
        log += line + "\r\n";
    }
    log.append(size - log.size(), fill);
    return log;
}

// The log from the first line that starts after the cut point on.
std::string KeptPart(const std::string& log, std::size_t keep) {
    // For 250001 bytes and 200000 to keep, the search starts at 50001, finds the line end at 50098
    // and keeps everything from 50100, which is 199901 bytes. A line end must exist after the cut
    // point, because the result of `find` is used unchecked.
    const std::size_t at = log.find("\r\n", log.size() - keep);
    return log.substr(at + 2);
}

TEST_F(HousekeepingTest, LogsAtTheirLimitAreLeftAlone) {
    // Exactly at the limit, 250000 and 25000 bytes; the next test adds a single byte to each and
    // expects the cut.
    const std::string comm = LinesOfSize(250000, 'c');
    const std::string tag = LinesOfSize(25000, 't');
    world.MakeFile("comm log.txt", comm);
    world.MakeFile("tag data.txt", tag);

    world.housekeeping.CleanUp();

    EXPECT_EQ(world.Read("comm log.txt"), comm);
    EXPECT_EQ(world.Read("tag data.txt"), tag);
    EXPECT_TRUE(world.MaintTexts().empty());
}

TEST_F(HousekeepingTest, LogsOverTheirLimitAreCutToTheirRecentLines) {
    const std::string comm = LinesOfSize(250001, 'c');
    // Here the cut point, 100000, is itself the start of a line. That line is dropped too, because
    // the kept part begins after the next line end, at 100100.
    const std::string maint = LinesOfSize(300000, 'm');
    const std::string tag = LinesOfSize(25001, 't');
    world.MakeFile("comm log.txt", comm);
    world.MakeFile("maint log.txt", maint);
    world.MakeFile("tag data.txt", tag);

    world.housekeeping.CleanUp();

    EXPECT_EQ(world.Read("comm log.txt"), KeptPart(comm, 200000));
    EXPECT_EQ(world.Read("tag data.txt"), KeptPart(tag, 20000));
    // The maintenance log is cut first and then told about the cuts, in order.
    const std::string keptMaint = KeptPart(maint, 200000);
    const std::string newMaint = world.Read("maint log.txt");
    ASSERT_GT(newMaint.size(), keptMaint.size());
    // The kept lines must come first and unchanged, with the new entries after them. An entry
    // written before the maintenance log was cut would stand inside or ahead of the kept part.
    EXPECT_EQ(newMaint.substr(0, keptMaint.size()), keptMaint);
    const std::vector<std::string> texts = world.MaintTexts();
    ASSERT_GE(texts.size(), 3u);
    // Only the last three entries are compared, because the kept filler lines also pass through
    // `MaintTexts`.
    const std::vector<std::string> last(texts.end() - 3, texts.end());
    EXPECT_EQ(last, (std::vector<std::string>{"\"comm log.txt\" file reduced in size",
                                              "\"maint log.txt\" file reduced in size",
                                              "\"tag data.txt\" file reduced in size"}));
    for (const char* temp : {"comm log.tmp", "maint log.tmp", "tag data.tmp"}) EXPECT_FALSE(world.Exists(temp));
}

TEST_F(HousekeepingTest, CommLogWithALongLineAtTheCutPointBecomesEmpty) {
    std::string comm = LinesOfSize(250001, 'c');
    // One line from before the cut point to 1500 bytes after it.
    for (std::size_t i = 49901; i < 51501; ++i) comm[i] = 'L';
    world.MakeFile("comm log.txt", comm);

    world.housekeeping.CleanUp();

    EXPECT_TRUE(world.Exists("comm log.txt"));
    EXPECT_EQ(world.Read("comm log.txt"), "");
    EXPECT_TRUE(world.MaintLogHas("\"comm log.txt\" file reduced in size"));
}

TEST_F(HousekeepingTest, OemStatusLogIsCutInItsOwnFolder) {
    const std::filesystem::path oem = world.store->dir.Path() / "oem";
    std::filesystem::create_directory(oem);
    // The folder comes from the setup record, so the log and its temporary file belong there,
    // while the report of the cut still goes to the maintenance log in the data folder.
    world.SetOemStatusFolder(oem.string());
    const std::string status = LinesOfSize(25001, 'o');
    std::ofstream(oem / "oem status log.txt", std::ios::binary) << status;

    world.housekeeping.CleanUp();

    EXPECT_EQ(platform::ReadWholeFile((oem / "oem status log.txt").string()).value_or(""), KeptPart(status, 20000));
    EXPECT_FALSE(std::filesystem::exists(oem / "oem status log.tmp"));
    EXPECT_FALSE(world.Exists("oem status log.tmp"));
    EXPECT_TRUE(world.MaintLogHas("\"oem status log.txt\" file reduced in size"));
}

TEST_F(HousekeepingTest, NoOemStatusFolderMeansNoOemStatusLog) {
    // An empty setting must switch this log off, not fall back to the data folder. The stray file
    // is over the limit, so it would be cut if it were taken for the log.
    world.SetOemStatusFolder("");
    // A file of that name in the data folder is not the OEM status log.
    const std::string stray = LinesOfSize(30000, 'o');
    world.MakeFile("oem status log.txt", stray);

    world.housekeeping.CleanUp();

    EXPECT_EQ(world.Read("oem status log.txt"), stray);
    EXPECT_FALSE(world.Exists("oem status log.tmp"));
    EXPECT_TRUE(world.MaintTexts().empty());
}

TEST_F(HousekeepingTest, ATemporaryFileThatCannotBeMadeLeavesItsLogAndTheRestRuns) {
    const std::string comm = LinesOfSize(250001, 'c');
    const std::string tag = LinesOfSize(25001, 't');
    world.MakeFile("comm log.txt", comm);
    world.MakeFile("tag data.txt", tag);
    // A folder with the temporary file's name makes opening that file for writing fail on any
    // platform.
    std::filesystem::create_directory(world.PathOf("comm log.tmp"));
    world.MakeFile("KVT T94 A 0001.txt");
    // A vehicle with time 0 and no track is old enough to be deleted, so its slot shows at the end
    // whether the vehicle step still ran after the failure.
    ASSERT_EQ(world.store->vehicles->AddRailCarData(testsupport::TrackStoreFixture::Vehicle("", 0), false), 0);

    world.housekeeping.CleanUp();

    EXPECT_EQ(world.Read("comm log.txt"), comm);
    EXPECT_TRUE(world.MaintLogHas("Could not open comm log temp file for clean up"));
    EXPECT_FALSE(world.MaintLogHas("\"comm log.txt\" file reduced in size"));
    EXPECT_EQ(world.Read("tag data.txt"), KeptPart(tag, 20000));
    EXPECT_FALSE(world.Exists("KVT T94 A 0001.txt"));
    EXPECT_EQ(world.store->vehicles->GetRailCarData(0).inUse, 0);
}

// ---- vehicles ----

struct AgeCase {
    const char* what;
    bool onTrack;
    bool fixedTime;  // recordTime is `age` itself, not now - age
    std::uint32_t age;
    bool discard;
    bool deleted;
};

TEST(HousekeepingVehicleTest, OldVehiclesAreDeleted) {
    // The limits are strict: 3 days without a track is 259200 seconds and stays, and 259201 goes;
    // on a track the limit is 30 days. Discard removes a vehicle of any age here, but only when it
    // is on no track. Time 0 needs no rule of its own, as its age is the whole stamp of the clock.
    const AgeCase cases[] = {
        {"no track, 3 days and 1 second", false, false, 3 * kDay + 1, false, true},
        {"no track, exactly 3 days", false, false, 3 * kDay, false, false},
        {"no track, 2 days", false, false, 2 * kDay, false, false},
        {"no track, 2 days, Discard set", false, false, 2 * kDay, true, true},
        {"no track, just read, Discard set", false, false, 0, true, true},
        {"no track, time 0", false, true, 0, false, true},
        {"on a track, 30 days and 1 second", true, false, 30 * kDay + 1, false, true},
        {"on a track, exactly 30 days", true, false, 30 * kDay, false, false},
        {"on a track, 3 days and 1 second", true, false, 3 * kDay + 1, false, false},
        {"on a track, Discard set", true, false, 2 * kDay, true, false},
        {"on a track, time 0", true, true, 0, false, true},
        {"recorded after now (clock set back)", false, true, 0xFFFFFFFF, false, false},
    };
    for (const AgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        HousekeepingWorld world;
        world.store->DefineTrack(3, "T3");
        const std::uint32_t time = c.fixedTime ? c.age : world.Now() - c.age;
        RailVehicleRecord record = testsupport::TrackStoreFixture::Vehicle(c.onTrack ? "T3" : "", time);
        record.flags[kFlagDiscard] = c.discard ? 1 : 0;
        const int index = world.store->vehicles->AddRailCarData(record, c.onTrack);

        world.housekeeping.CleanUp();

        EXPECT_EQ(world.store->vehicles->GetRailCarData(index).inUse == 0, c.deleted);
        if (c.onTrack && c.deleted) {
            // The deleted vehicle was the only one on its track, so the track must be left with
            // -1, its mark for having no first vehicle.
            EXPECT_EQ(world.store->tracks->GetTrackStatus(3).firstVehicle, -1);
        }
        const std::string summary = std::string(c.onTrack ? "1" : "0") +
                                    " rail vehicle(s) assigned to tracks were deleted, " + (c.onTrack ? "0" : "1") +
                                    " tag record(s) not assigned to tracks were deleted.";
        // Each world holds one vehicle, so the counts are 1 and 0 or 0 and 1. When it stays, no
        // summary may be written at all, not even one with zeros.
        EXPECT_EQ(world.MaintLogHas(summary), c.deleted);
        EXPECT_TRUE(world.store->TrapTexts().empty());
    }
}

TEST_F(HousekeepingTest, SummaryCountsVehiclesOnAndOffTracks) {
    world.store->DefineTrack(0, "A");
    world.store->DefineTrack(1, "B");
    const std::uint32_t now = world.Now();
    auto& vehicles = *world.store->vehicles;
    // 31 days is over the limit for a track and 4 days over the limit without one, while one day
    // is within both. The different counts, 2 and 3, would reveal swapped totals.
    const std::vector<int> oldOnA = world.store->AddOnTrack("A", 2, now - 31 * kDay);
    const std::vector<int> freshOnB = world.store->AddOnTrack("B", 2, now - kDay);
    std::vector<int> oldOff;
    for (int i = 0; i < 3; ++i) {
        oldOff.push_back(vehicles.AddRailCarData(testsupport::TrackStoreFixture::Vehicle("", now - 4 * kDay), false));
    }
    const int freshOff = vehicles.AddRailCarData(testsupport::TrackStoreFixture::Vehicle("", now - kDay), false);
    // Comments go with the vehicle.
    ASSERT_EQ(vehicles.SetCarComments(oldOnA[0], "bad door"), 1);

    world.housekeeping.CleanUp();

    EXPECT_TRUE(world.MaintLogHas(
        "2 rail vehicle(s) assigned to tracks were deleted, 3 tag record(s) not assigned to tracks were deleted."));
    for (const int i : oldOnA) EXPECT_EQ(vehicles.GetRailCarData(i).inUse, 0) << i;
    for (const int i : oldOff) EXPECT_EQ(vehicles.GetRailCarData(i).inUse, 0) << i;
    for (const int i : freshOnB) EXPECT_EQ(vehicles.GetRailCarData(i).inUse, 1) << i;
    EXPECT_EQ(vehicles.GetRailCarData(freshOff).inUse, 1);
    EXPECT_EQ(world.store->TrackOrder(0), std::vector<int>{});
    EXPECT_EQ(world.store->TrackOrder(1), freshOnB);
    // Deleting does not move the remaining vehicles: the fresh one was added last and is still
    // found at its old index, with free slots below it.
    EXPECT_EQ(world.store->LastVehicleIndex(), freshOff);
    EXPECT_EQ(vehicles.AreCarComments(oldOnA[0]), 0);
    EXPECT_TRUE(world.store->TrapTexts().empty());

    // A run that deletes nothing writes no summary.
    world.store->ClearLog();
    world.AdvanceSeconds(60);
    world.housekeeping.CleanUp();
    EXPECT_TRUE(world.MaintTexts().empty());
}

TEST_F(HousekeepingTest, AVehicleWhoseDeleteFailsIsNotCounted) {
    world.store->DefineTrack(0, "A");
    const std::uint32_t now = world.Now();
    const int old = world.store->AddOnTrack("A", 1, now - 31 * kDay)[0];
    const int fresh = world.store->vehicles->AddRailCarData(testsupport::TrackStoreFixture::Vehicle("", now), false);
    // A damaged track list: the track's first vehicle is not the one that has no predecessor on it.
    TrackStatusRecord status = world.store->tracks->GetTrackStatus(0);
    status.firstVehicle = fresh;
    world.store->tracks->UpdateTrackStatus(0, status, core::Saving::Later);

    world.housekeeping.CleanUp();

    EXPECT_EQ(world.store->vehicles->GetRailCarData(old).inUse, 1);
    EXPECT_EQ(world.store->TrapTexts(), std::vector<std::string>{"First car in track not correct - DeleteRailCarData"});
    for (const std::string& text : world.MaintTexts()) EXPECT_EQ(text.find("rail vehicle(s)"), std::string::npos);
}

}  // namespace
}  // namespace core
