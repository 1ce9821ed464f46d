#include "core/store/journaled_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/logs/diagnostics.h"
#include "core/store/journal_reader.h"
#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/manual_clock.h"
#include "tests/core/store/journal_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"

// The journal beneath the data files: what a commit makes durable, what a start reads back, the checkpoints,
// and every journal or data file that is not what it should be.
namespace {

namespace fs = std::filesystem;
using core::JournaledFiles;
using core::JournalPolicy;
using journaltest::With;

// The size limit given to each Read, 4 MiB; the largest image used here has 20000 bytes.
constexpr std::size_t kLargest = 4u << 20;
const std::string kRailCar = "railcar.ads";
const std::string kOption = "option.ads";

class JournaledFilesTest : public ::testing::Test {
  protected:
    // A new program over the same folder, as after a reset.
    JournaledFiles& Restart(JournalPolicy policy = {}) {
        // The old object must be gone before the new one is built, since make_unique alone would
        // have both alive over one journal for a moment. References taken from Files() or
        // Restart() before this point are no longer valid.
        files_.reset();
        files_ = std::make_unique<JournaledFiles>(diag_, folder_, clock_, policy);
        return *files_;
    }
    JournaledFiles& Files() { return *files_; }

    // The file as a start reads it ("<missing>" when there is none).
    std::string ReadBack(const std::string& name, JournalPolicy policy = {}) {
        const platform::FileReadResult r = Restart(policy).Read(name, kLargest);
        return r.status == platform::FileReadStatus::Read ? r.bytes : "<missing>";
    }
    void Save(const std::string& name, const std::string& image) {
        ASSERT_TRUE(Files().Write(name, image, "Could not open " + name));
    }
    std::string OnDisk(const std::string& name) const {
        return platform::ReadWholeFile(dir_.File(name)).value_or("<missing>");
    }
    void PutOnDisk(const std::string& name, const std::string& bytes) const {
        ASSERT_TRUE(platform::WriteFileAtomically(dir_.File(name), bytes, 0600));
    }
    bool Exists(const std::string& name) const {
        struct stat info {};
        return ::lstat(dir_.File(name).c_str(), &info) == 0;
    }
    std::vector<std::string> MaintLines() const {
        std::vector<std::string> lines;
        std::istringstream in(dir_.Read("maint log.txt"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line.size() > 21 ? line.substr(21) : line);
        }
        return lines;
    }
    int LinesWith(const std::string& part) const {
        int n = 0;
        for (const std::string& line : MaintLines()) n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    void ClearLog() const { fs::remove(dir_.File("maint log.txt")); }
    // The journal's groups without the room behind them (all of the file when what is behind is not zeros).
    std::string JournalInUse() const {
        const std::string bytes = OnDisk("journal.ads");
        const std::size_t used = core::JournalContent::Scan(bytes).GoodLength();
        const bool room = bytes.find_first_not_of('\0', used) == std::string::npos;
        return room ? bytes.substr(0, used) : bytes;
    }
    ino_t InodeOf(const std::string& name) const {
        struct stat info {};
        return ::stat(dir_.File(name).c_str(), &info) == 0 ? info.st_ino : 0;
    }

    // Two committed saves of a file over a base that was written whole.
    void TwoSavesOver(const std::string& base) {
        // The base goes to the disk before the restart and is read before the first save, so the
        // journaled changes are made to a file that exists. It needs at least 901 bytes for the
        // change at offset 900 to replace a byte. Afterwards the disk still holds the base, and
        // the journal holds the '1' at 5 and the '2' at 900.
        PutOnDisk(kRailCar, base);
        Restart();
        ASSERT_EQ(Files().Read(kRailCar, kLargest).bytes, base);
        Save(kRailCar, With(base, 5, '1'));
        ASSERT_TRUE(Files().Commit());
        Save(kRailCar, With(With(base, 5, '1'), 900, '2'));
        ASSERT_TRUE(Files().Commit());
    }

    // The order of these members matters. Each is built from those above it, and as they are
    // destroyed in reverse, the journaled files go first while the log, the clock and the folder
    // they refer to still exist.
    testsupport::TempFolder dir_;
    platform::DataFolder folder_{dir_.Path()};
    platform::ManualClock clock_;
    testsupport::ScriptedShell shell_;
    core::Diagnostics diag_{folder_, clock_, shell_};
    std::unique_ptr<JournaledFiles> files_ = std::make_unique<JournaledFiles>(diag_, folder_, clock_);
};

TEST_F(JournaledFilesTest, ACommitIsWhatTheNextStartReadsAndTheDataFileWaitsForTheCheckpoint) {
    const std::string base(5000, 'a');
    TwoSavesOver(base);
    Save(kRailCar, With(base, 0, 'u'));  // never committed: lost with the reset

    EXPECT_EQ(ReadBack(kRailCar), With(With(base, 5, '1'), 900, '2'));
    // The committed changes are in the journal alone; the data file keeps its old bytes until a
    // checkpoint.
    EXPECT_EQ(OnDisk(kRailCar), base);
    EXPECT_TRUE(Exists("journal.ads"));
    EXPECT_EQ(MaintLines(), std::vector<std::string>{});
}

TEST_F(JournaledFilesTest, ACommitWritesOneGroupWithOneFlushAndNothingWhenNothingChanged) {
    const std::string option(3000, 'o');
    const std::string railCar(8000, 'r');
    Save(kOption, option);
    Save(kRailCar, railCar);
    ASSERT_TRUE(Files().Commit());
    // The counters only add up, so a test takes a copy before and after a step and compares the
    // difference.
    const core::DataFolderWrites first = Files().Writes();

    Save(kOption, With(option, 7, 'x'));
    Save(kRailCar, With(railCar, 7000, 'y'));
    Save(kRailCar, With(With(railCar, 7000, 'y'), 10, 'z'));  // a second save of the same commit
    ASSERT_TRUE(Files().Commit());
    const core::DataFolderWrites second = Files().Writes();
    // Two files and three saves share one flush. A flush for each file would leave a moment in
    // which a reset keeps one half of the commit.
    EXPECT_EQ(second.flushes - first.flushes, 1u);
    EXPECT_EQ(second.wholeFiles, first.wholeFiles);
    EXPECT_LT(second.bytes - first.bytes, 250u) << "three changed bytes";

    ASSERT_TRUE(Files().Commit());
    // Saving the same image again must not leave an empty change behind, or every idle save would
    // cost a flush.
    Save(kOption, With(option, 7, 'x'));  // the image it already has
    ASSERT_TRUE(Files().Commit());
    EXPECT_EQ(Files().Writes().bytes, second.bytes);
    EXPECT_EQ(Files().Writes().flushes, second.flushes);

    // Both files of the commit come back together.
    EXPECT_EQ(ReadBack(kOption), With(option, 7, 'x'));
    EXPECT_EQ(ReadBack(kRailCar), With(With(railCar, 7000, 'y'), 10, 'z'));
}

TEST_F(JournaledFilesTest, FilesCanGrowShrinkAndBeCreatedByTheJournal) {
    Save(kRailCar, "first");
    ASSERT_TRUE(Files().Commit());
    // The file has no bytes of its own on the disk yet; it exists only as a change made to no
    // file.
    EXPECT_FALSE(Exists(kRailCar));
    EXPECT_EQ(ReadBack(kRailCar), "first");
    Save(kRailCar, "first and more");
    ASSERT_TRUE(Files().Commit());
    EXPECT_EQ(ReadBack(kRailCar), "first and more");
    // The image goes from 14 bytes to 3. Those 3 are equal to the old ones, so the new length is
    // the only thing the journal has to record.
    Save(kRailCar, "fir");
    ASSERT_TRUE(Files().Commit());
    EXPECT_EQ(ReadBack(kRailCar), "fir");
    EXPECT_EQ(ReadBack("never written"), "<missing>");
}

TEST_F(JournaledFilesTest, TheQuitsCheckpointWritesTheChangesInPlaceAndEmptiesTheJournal) {
    const std::string base(5000, 'a');
    TwoSavesOver(base);
    const std::string expected = With(With(base, 5, '1'), 900, '2');
    const ino_t inode = InodeOf(kRailCar);
    const core::DataFolderWrites beforeCheckpoint = Files().DataFileWrites();
    ASSERT_TRUE(Files().Checkpoint());
    EXPECT_EQ(OnDisk(kRailCar), expected);
    // The two changed bytes, written into the file itself with one flush.
    EXPECT_EQ(InodeOf(kRailCar), inode);
    EXPECT_EQ(Files().DataFileWrites().bytes - beforeCheckpoint.bytes, 2u);
    EXPECT_EQ(Files().DataFileWrites().flushes - beforeCheckpoint.flushes, 1u);
    EXPECT_EQ(Files().DataFileWrites().wholeFiles, beforeCheckpoint.wholeFiles);
    EXPECT_EQ(JournalInUse(), core::JournalFileHeaderBytes());
    EXPECT_EQ(ReadBack(kRailCar), expected);
    // Nothing changed since: the next quit writes nothing.
    const core::DataFolderWrites before = Files().Writes();
    ASSERT_TRUE(Files().Checkpoint());
    EXPECT_EQ(Files().Writes().bytes, before.bytes);
    // Changes after a checkpoint go on in the new journal.
    Restart();
    (void)Files().Read(kRailCar, kLargest);
    Save(kRailCar, With(expected, 4999, 'e'));
    ASSERT_TRUE(Files().Commit());
    EXPECT_EQ(ReadBack(kRailCar), With(expected, 4999, 'e'));
    EXPECT_EQ(OnDisk(kRailCar), expected);
}

// A file that cannot be written whole (a folder took its place) stops the checkpoint there: the journal
// stays, and a start finds every file as the last commit left it, the ones already written whole included.
TEST_F(JournaledFilesTest, ACheckpointThatCannotWriteAFileKeepsTheJournal) {
    const std::string base(5000, 'a');
    TwoSavesOver(base);
    const std::string expected = With(With(base, 5, '1'), 900, '2');
    Save("yardtrk.ads", "yards");
    ASSERT_TRUE(Files().Commit());
    fs::create_directories(dir_.File("yardtrk.ads") + "/in the way");
    ClearLog();

    EXPECT_FALSE(Files().Checkpoint());
    EXPECT_EQ(LinesWith("Could not open yardtrk.ads"), 1);
    EXPECT_EQ(OnDisk(kRailCar), expected);
    EXPECT_NE(JournalInUse(), core::JournalFileHeaderBytes());
    fs::remove_all(dir_.File("yardtrk.ads"));
    EXPECT_EQ(ReadBack(kRailCar), expected);
    EXPECT_EQ(ReadBack("yardtrk.ads"), "yards");
    EXPECT_EQ(LinesWith("journal.ads"), 0) << "the file written whole is known to the journal";
}

// A write refused by the system (here: beyond the largest file the process may write) keeps the images in
// memory, and the next commit writes them with whatever came after.
TEST_F(JournaledFilesTest, AFailedCommitKeepsItsChangesForTheNextOne) {
    const std::string base(5000, 'a');
    TwoSavesOver(base);
    // Leaves room for 1000 more bytes, so the append starts and then breaks off in the middle of a
    // group. A limit at the present size would refuse the first byte and leave no partial group to
    // clear up.
    testsupport::FileSizeLimit limit(Files().JournalSize() + 1000);
    ASSERT_TRUE(limit.IsSet());
    ClearLog();

    Save(kRailCar, std::string(5000, 'c'));  // a group that stops 1000 bytes in
    EXPECT_FALSE(Files().Commit());
    Save(kOption, "settings");
    // The commit still has the 5000 changed bytes of the first file to write along with the new
    // one, so it fails as well. The log must nevertheless show the failure only once.
    EXPECT_FALSE(Files().Commit());
    EXPECT_EQ(LinesWith("Could not write journal.ads (File too large); the changes are kept"), 1);
    ASSERT_TRUE(limit.Lift());

    // A much smaller group now: nothing of the long one may be left behind it.
    const std::string changed = With(base, 1, 'c');
    // This image replaces the long one that failed. Against the last committed state it differs in
    // three bytes: the 'c' at 1, and the bytes at 5 and 900, which are 'a' again.
    Save(kRailCar, changed);
    EXPECT_TRUE(Files().Commit());
    EXPECT_EQ(ReadBack(kRailCar), changed);
    EXPECT_EQ(ReadBack(kOption), "settings");
    // The colon matters: the reader's messages about a bad tail start with "journal.ads: ", while
    // the write failure logged above has no colon after the name.
    EXPECT_EQ(LinesWith("journal.ads: "), 0) << "no part of a failed group stayed behind";
}

TEST_F(JournaledFilesTest, AJournalThatPassesItsSizeIsCheckpointedAtOnce) {
    JournalPolicy policy;
    policy.checkpointSize = 4096;
    Restart(policy);
    std::string image(20000, 'a');
    for (int i = 0; i < 100 && Exists(kRailCar) == false; ++i) {
        image = With(image, static_cast<std::size_t>(i) * 150, 'c');
        Save(kRailCar, image);
        ASSERT_TRUE(Files().Commit());
        EXPECT_LE(Files().JournalSize(), 4096u + 200u);
    }
    EXPECT_EQ(OnDisk(kRailCar), image) << "the commit that passed 4096 bytes checkpointed";
    EXPECT_EQ(JournalInUse(), core::JournalFileHeaderBytes());
}

TEST_F(JournaledFilesTest, AQuietSpellCheckpointsAJournalOfSomeSizeButNotASmallOne) {
    JournalPolicy policy;
    policy.idleCheckpointSize = 1000;
    const std::string small = "small change";
    Restart(policy);
    Save(kOption, small);
    ASSERT_TRUE(Files().Commit());
    // A minute is far longer than the quiet spell needed, so only the size of the journal can hold
    // the checkpoint back.
    clock_.AdvanceMs(60000);
    ASSERT_TRUE(Files().Commit());
    EXPECT_FALSE(Exists(kOption)) << "a journal under 1000 bytes waits";

    const std::string big(3000, 'b');
    Save(kRailCar, big);
    ASSERT_TRUE(Files().Commit());
    clock_.AdvanceMs(9999);
    // A commit without changes is the moment at which the quiet spell is checked. It must not
    // start the spell anew: 9999 ms and the 1 ms below add up to 10000 since the last real commit,
    // and only then is the file written.
    ASSERT_TRUE(Files().Commit());
    EXPECT_FALSE(Exists(kRailCar)) << "not quiet long enough";
    clock_.AdvanceMs(1);
    ASSERT_TRUE(Files().Commit());
    EXPECT_EQ(OnDisk(kRailCar), big);
    // The small change that had been waiting is written by the same checkpoint, since the journal
    // is emptied as a whole.
    EXPECT_EQ(OnDisk(kOption), small);
}

// What a reset during an append leaves: the groups before it count, and the first new commit cuts the rest
// away, since a new group behind it would never be read.
TEST_F(JournaledFilesTest, AGroupCutShortIsIgnoredOnceAndCutAwayBeforeTheNextCommit) {
    const std::string base(5000, 'a');
    TwoSavesOver(base);
    const std::string journal = JournalInUse();
    // The start of a long group: longer than the group the next commit appends.
    const std::string torn =
        journaltest::ChangeGroup(kRailCar, base, std::string(4000, 't'), false).Finish(3).substr(0, 3000);
    PutOnDisk("journal.ads", journal + torn);
    ClearLog();

    EXPECT_EQ(ReadBack(kRailCar), With(With(base, 5, '1'), 900, '2'));
    EXPECT_EQ(LinesWith("are a group cut short; they are ignored"), 1);
    Save(kRailCar, With(base, 77, '3'));
    const std::uint64_t flushesBefore = Files().Writes().flushes;
    ASSERT_TRUE(Files().Commit());
    EXPECT_EQ(Files().Writes().flushes - flushesBefore, 2u) << "the cut and the new group, each made durable";
    EXPECT_EQ(ReadBack(kRailCar), With(base, 77, '3'));
    EXPECT_EQ(OnDisk("journal.ads").substr(0, journal.size()), journal);
    EXPECT_EQ(LinesWith("cut short"), 1) << "cut away: the second start finds no tail";
    EXPECT_FALSE(Exists("journal-set-aside.ads"));
}

// Damage rather than a reset: the groups before it count, the journal is kept aside for a person, and the
// files are written whole before a new journal begins.
TEST_F(JournaledFilesTest, ADamagedJournalIsSetAsideAndTheChangesBeforeTheDamageKept) {
    const std::string base(5000, 'a');
    TwoSavesOver(base);
    std::string journal = JournalInUse();
    journal[journal.size() - 6] ^= 0x10;
    PutOnDisk("journal.ads", journal);
    ClearLog();

    const std::string afterFirst = With(base, 5, '1');
    EXPECT_EQ(ReadBack(kRailCar), afterFirst);
    EXPECT_EQ(LinesWith("journal.ads holds a damaged group; it is kept as journal-set-aside.ads"), 1);
    EXPECT_EQ(OnDisk("journal-set-aside.ads"), journal);
    ASSERT_TRUE(Files().Commit());
    EXPECT_EQ(OnDisk(kRailCar), afterFirst);
    EXPECT_EQ(JournalInUse(), core::JournalFileHeaderBytes());
    EXPECT_EQ(ReadBack(kRailCar), afterFirst);
}

TEST_F(JournaledFilesTest, AJournalOfAnotherKindIsSetAsideUntouched) {
    PutOnDisk(kRailCar, "disk");
    const struct {
        const char* what;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"not a journal", "some other file", "journal.ads is not a journal of this program"},
        {"a newer journal", With(core::JournalFileHeaderBytes(), 8, 9) + "groups of a newer program",
         "journal.ads was written by a newer version of the program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the copy from the first case could pass for that of the second.
        fs::remove(dir_.File("journal-set-aside.ads"));
        // This also throws away the "new" that the case before committed. It was in the journal
        // only, so the data file must read "disk" again.
        PutOnDisk("journal.ads", c.bytes);
        ClearLog();
        EXPECT_EQ(ReadBack(kRailCar), "disk");
        EXPECT_EQ(LinesWith(c.line), 1);
        EXPECT_EQ(OnDisk("journal-set-aside.ads"), c.bytes);
        // Setting the journal aside must not stop the saves; the next commit has to work and be
        // read back.
        Save(kRailCar, "new");
        ASSERT_TRUE(Files().Commit());
        EXPECT_EQ(ReadBack(kRailCar), "new");
    }
}

// A journal that is there but cannot be read may hold the newest state of every file: nothing is saved over
// it or over the data files, and the user is told.
TEST_F(JournaledFilesTest, AJournalThatCannotBeReadStopsEverySaveAndIsLeftAlone) {
    TwoSavesOver(std::string(5000, 'a'));
    const std::string journal = OnDisk("journal.ads");
    // The real journal is kept under another name, so that the end of the test can show it
    // unchanged and put it back.
    fs::rename(dir_.File("journal.ads"), dir_.File("journal.real"));
    fs::create_symlink("journal.ads", dir_.File("journal.ads"));  // a loop: unreadable, even for root
    ClearLog();

    Restart();
    // The file is read as it lies on the disk, without the journaled changes. That is an old
    // state, which is why no save may build on it.
    EXPECT_EQ(Files().Read(kRailCar, kLargest).bytes, std::string(5000, 'a'));
    EXPECT_FALSE(Files().Write(kRailCar, "lost", "Could not open railcar.ads file"));
    EXPECT_FALSE(Files().Write(kRailCar, "lost again", "Could not open railcar.ads file"));
    // The refused saves were never taken, so there is nothing to write and both calls succeed.
    EXPECT_TRUE(Files().Commit());
    EXPECT_TRUE(Files().Checkpoint());
    ASSERT_EQ(Files().LoadProblems().size(), 1u);
    EXPECT_NE(Files().LoadProblems()[0].find("The data file journal.ads cannot be read"), std::string::npos);
    EXPECT_EQ(LinesWith("Could not read journal.ads"), 1);
    // Two saves were refused, but the log tells it once for the file.
    EXPECT_EQ(LinesWith("railcar.ads not saved: it is kept as it is while journal.ads cannot be read"), 1);
    EXPECT_EQ(OnDisk(kRailCar), std::string(5000, 'a'));

    fs::remove(dir_.File("journal.ads"));
    fs::rename(dir_.File("journal.real"), dir_.File("journal.ads"));
    EXPECT_EQ(OnDisk("journal.ads"), journal);
    EXPECT_EQ(ReadBack(kRailCar), With(With(std::string(5000, 'a'), 5, '1'), 900, '2'));
}

TEST_F(JournaledFilesTest, AFolderInTheJournalsPlaceIsLeftAloneAndTheFilesWrittenWhole) {
    fs::create_directory(dir_.File("journal.ads"));
    // The fixture built its first object before the folder was made; this one finds it at its
    // start.
    Restart();
    Save(kRailCar, "whole");
    ASSERT_TRUE(Files().Commit());
    EXPECT_EQ(Files().Method(), core::SaveMethod::WholeFile);
    EXPECT_EQ(OnDisk(kRailCar), "whole");
    EXPECT_TRUE(fs::is_directory(dir_.File("journal.ads")));
    EXPECT_EQ(LinesWith("journal.ads: not a regular file"), 1);
}

TEST_F(JournaledFilesTest, AFileReplacedWhileStoppedStandsAndLaterChangesApplyToIt) {
    TwoSavesOver(std::string(5000, 'a'));
    // The new file has 300 bytes, so the old change at offset 900 would even lie beyond its end.
    PutOnDisk(kRailCar, std::string(300, 'n'));  // a backup put back
    ClearLog();
    EXPECT_EQ(ReadBack(kRailCar), std::string(300, 'n'));
    EXPECT_EQ(LinesWith("railcar.ads is not the file its journaled changes were made to"), 1);
    Save(kRailCar, With(std::string(300, 'n'), 1, 'm'));
    // The journal still holds the changes made to the old file. The new change has to bring the
    // identity of the 300-byte file with it, or the next start would have nothing to match.
    ASSERT_TRUE(Files().Commit());
    EXPECT_EQ(ReadBack(kRailCar), With(std::string(300, 'n'), 1, 'm'));

    // An absent file is also a file the changes were not made to: the journal must not bring it
    // back.
    fs::remove(dir_.File(kRailCar));  // back to a first start
    EXPECT_EQ(ReadBack(kRailCar), "<missing>");
}

// A data file that cannot be read is never written, and its journaled changes wait in every new journal
// until a start can read it.
TEST_F(JournaledFilesTest, TheChangesOfAnUnreadableFileAreCarriedIntoTheNewJournal) {
    const std::string base(5000, 'a');
    TwoSavesOver(base);
    fs::rename(dir_.File(kRailCar), dir_.File("railcar.real"));
    // A link to itself cannot be opened. This has to differ from an absent file, which could be
    // written as new.
    fs::create_symlink(kRailCar, dir_.File(kRailCar));

    Restart();
    // Looks at the status directly, because ReadBack would show "<missing>" here.
    EXPECT_EQ(Files().Read(kRailCar, kLargest).status, platform::FileReadStatus::Unreadable);
    EXPECT_FALSE(Files().Write(kRailCar, "never", "Could not open railcar.ads file"));
    (void)Files().Read(kOption, kLargest);
    Save(kOption, "settings");
    // The checkpoint writes option.ads whole but cannot do so for railcar.ads. It succeeds all the
    // same, and the entries of the unreadable file have to move on into the journal that replaces
    // this one.
    ASSERT_TRUE(Files().Checkpoint());
    EXPECT_EQ(OnDisk(kOption), "settings");

    fs::remove(dir_.File(kRailCar));
    fs::rename(dir_.File("railcar.real"), dir_.File(kRailCar));
    EXPECT_EQ(OnDisk(kRailCar), base);
    // Both changes come from the carried entries, as the data file itself still holds the base.
    EXPECT_EQ(ReadBack(kRailCar), With(With(base, 5, '1'), 900, '2'));
    EXPECT_EQ(ReadBack(kOption), "settings");
}

TEST_F(JournaledFilesTest, WholeFileSavesWriteEveryCommitWholeAndRetireAJournalFoundAtStart) {
    const std::string base(5000, 'a');
    TwoSavesOver(base);
    JournalPolicy whole;
    whole.method = core::SaveMethod::WholeFile;
    Restart(whole);
    const std::string journaled = With(With(base, 5, '1'), 900, '2');
    EXPECT_EQ(Files().Read(kRailCar, kLargest).bytes, journaled);
    Save(kOption, "settings");
    // railcar.ads has no save of its own here. It is written because its journaled changes would
    // be lost when the journal is removed.
    ASSERT_TRUE(Files().Commit());
    EXPECT_EQ(OnDisk(kOption), "settings");
    EXPECT_EQ(OnDisk(kRailCar), journaled) << "the journal's changes go to the file before the journal goes";
    EXPECT_FALSE(Exists("journal.ads"));

    const core::DataFolderWrites before = Files().Writes();
    Save(kRailCar, With(journaled, 3, 'w'));
    ASSERT_TRUE(Files().Commit());
    EXPECT_EQ(OnDisk(kRailCar), With(journaled, 3, 'w'));
    // Exactly the 5000 bytes of the one image: option.ads did not change and no journal is
    // written.
    EXPECT_EQ(Files().Writes().bytes - before.bytes, 5000u);
    EXPECT_FALSE(Exists("journal.ads"));
}

// ---- images handed over as patches ----

using Patch = JournaledFiles::ImagePatch;

TEST_F(JournaledFilesTest, PatchesWriteOnlyTheBytesTheyChangeAndComeBackWithTheNextStart) {
    const std::string base(8000, 'r');
    Save(kRailCar, base);
    ASSERT_TRUE(Files().Commit());
    const core::DataFolderWrites before = Files().Writes();

    // Ten of the thirteen bytes handed over could mislead a simple count: the image holds only
    // 'r', so just "ab" at 100, the 'X' at 4004 and the 'z' at 7999 differ. The journal should
    // take those four and leave the equal bytes out.
    const std::vector<Patch> patches = {{100, "ab"}, {4000, "rrrrXrrrr"}, {7998, "rz"}};
    ASSERT_TRUE(Files().WritePatches(kRailCar, base.size(), patches, "Could not open railcar.ads"));
    ASSERT_TRUE(Files().Commit());
    const core::DataFolderWrites after = Files().Writes();
    EXPECT_EQ(after.flushes - before.flushes, 1u);
    EXPECT_EQ(after.wholeFiles, before.wholeFiles);
    EXPECT_LT(after.bytes - before.bytes, 150u) << "four changed bytes";
    const std::string patched = With(With(With(With(base, 100, 'a'), 101, 'b'), 4004, 'X'), 7999, 'z');
    // Read before any restart, so a read must already show what the patches did.
    EXPECT_EQ(Files().Read(kRailCar, kLargest).bytes, patched);

    // Patches that change nothing write nothing.
    ASSERT_TRUE(Files().WritePatches(kRailCar, base.size(), patches, "Could not open railcar.ads"));
    ASSERT_TRUE(Files().Commit());
    EXPECT_EQ(Files().Writes().bytes, after.bytes);
    EXPECT_EQ(Files().Writes().flushes, after.flushes);

    EXPECT_EQ(ReadBack(kRailCar), patched);
    EXPECT_EQ(MaintLines(), std::vector<std::string>{});
}

TEST_F(JournaledFilesTest, PatchesAreRefusedWhereThereIsNoImageOfTheirSize) {
    const std::string base(5000, 'a');
    TwoSavesOver(base);
    const std::string journaled = With(With(base, 5, '1'), 900, '2');
    struct Case {
        const char* what;
        std::string file;
        std::size_t size;
        std::vector<Patch> patches;
    };
    // The size names the image the patches were made for, so 5001 against 5000 is refused even
    // though the patch itself would fit. "xy" at 4999 would end at 5001, and an empty patch at
    // 5001 is refused for its offset alone.
    const std::vector<Case> cases = {
        {"a file never read nor written", kOption, 5000, {{0, "x"}}},
        {"another size", kRailCar, 5001, {{0, "x"}}},
        {"a patch that runs past the end", kRailCar, 5000, {{4999, "xy"}}},
        {"a patch that starts past the end", kRailCar, 5000, {{5001, ""}}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Files().WritePatches(c.file, c.size, c.patches, "Could not open " + c.file)) << c.what;
    }
    const core::DataFolderWrites before = Files().Writes();
    ASSERT_TRUE(Files().Commit());
    // A refused call must leave nothing half taken, or this commit would write it.
    EXPECT_EQ(Files().Writes().bytes, before.bytes) << "nothing was taken";
    EXPECT_EQ(Files().PatchedImages(), 0u);

    JournalPolicy whole;
    whole.method = core::SaveMethod::WholeFile;
    Restart(whole);
    ASSERT_EQ(Files().Read(kRailCar, kLargest).bytes, journaled);
    EXPECT_FALSE(Files().WritePatches(kRailCar, 5000, std::vector<Patch>{{0, "x"}}, "Could not open railcar.ads"))
        << "whole-file saves take whole images only";
    EXPECT_EQ(ReadBack(kRailCar), journaled);
}

// Several saves of one file before a commit: each goes over the one before, whichever way it came.
TEST_F(JournaledFilesTest, PatchesAndWholeImagesOfOneCommitApplyInTheirOrder) {
    const std::string base(6000, 'a');
    // One save, either a whole image or a list of patches; the flag says which of the two other
    // fields counts.
    struct Step {
        bool whole;
        std::string image;  // whole
        std::vector<Patch> patches;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string expected;
    };
    // In each case the later save wins where two touch the same byte. In the third, 20 goes from
    // 'p' to 'r' while the 'q' at 30 stays. In the fourth the offsets are not sorted and 3000
    // comes twice, so the list must be applied as given to end with 'x'.
    const std::vector<Case> cases = {
        {"a patch over a whole image",
         {{true, With(base, 10, 'w'), {}}, {false, {}, {{20, "p"}}}},
         With(With(base, 10, 'w'), 20, 'p')},
        {"a whole image over a patch",
         {{false, {}, {{20, "p"}}}, {true, With(base, 10, 'w'), {}}},
         With(base, 10, 'w')},
        {"a patch over a patch",
         {{false, {}, {{20, "p"}, {30, "q"}}}, {false, {}, {{20, "r"}}}},
         With(With(base, 20, 'r'), 30, 'q')},
        {"patches out of order",
         {{false, {}, {{3000, "z"}, {100, "y"}, {3000, "x"}}}},
         With(With(base, 100, 'y'), 3000, 'x')},
    };
    for (const Case& c : cases) {
        PutOnDisk(kRailCar, base);
        // Each case starts over from the base. A journal left by the case before was made to the
        // same base and would match it, so its changes would come back.
        fs::remove(dir_.File("journal.ads"));
        Restart();
        ASSERT_EQ(Files().Read(kRailCar, kLargest).bytes, base);
        for (const Step& step : c.steps) {
            if (step.whole) {
                Save(kRailCar, step.image);
            } else {
                ASSERT_TRUE(Files().WritePatches(kRailCar, base.size(), step.patches, "Could not open railcar.ads"))
                    << c.what;
            }
        }
        // The saves are already joined into one image before the commit, so an error in joining
        // them shows here, apart from any in writing or reading the journal.
        EXPECT_EQ(Files().PendingImage(kRailCar), c.expected) << c.what;
        ASSERT_TRUE(Files().Commit());
        EXPECT_EQ(ReadBack(kRailCar), c.expected) << c.what;
    }
}

TEST_F(JournaledFilesTest, AFailedCommitKeepsItsPatchesForTheNextOne) {
    const std::string base(5000, 'a');
    TwoSavesOver(base);
    const std::string journaled = With(With(base, 5, '1'), 900, '2');
    testsupport::FileSizeLimit limit(Files().JournalSize() + 1000);
    ASSERT_TRUE(limit.IsSet());

    // The patch covers offsets 1000 to 3999, three times the room the limit leaves.
    const std::string longPatch(3000, 'c');  // a group that stops 1000 bytes in
    ASSERT_TRUE(
        Files().WritePatches(kRailCar, 5000, std::vector<Patch>{{1000, longPatch}}, "Could not open railcar.ads"));
    EXPECT_FALSE(Files().Commit());
    ASSERT_TRUE(limit.Lift());

    // The next save goes over the one that failed; the commit writes both.
    ASSERT_TRUE(Files().WritePatches(kRailCar, 5000, std::vector<Patch>{{4990, "d"}}, "Could not open railcar.ads"));
    EXPECT_TRUE(Files().Commit());
    // Neither patch touches offsets 5 and 900, so the earlier '1' and '2' must still be there next
    // to both new changes.
    std::string expected = journaled;
    expected.replace(1000, longPatch.size(), longPatch);
    expected[4990] = 'd';
    EXPECT_EQ(ReadBack(kRailCar), expected);
    EXPECT_EQ(LinesWith("journal.ads: "), 0) << "no part of the failed group stayed behind";
}

// A checkpoint cut short at any of its steps (as a reset or a flat battery cuts it) leaves files that the
// next start reads as the last commit left them, without one log line, and the checkpoint after that start
// brings every file there in the folder. The files: one written in place (two changes and growth: three
// ranges), one shrunk in place, and one the journal created, which is written whole.
TEST_F(JournaledFilesTest, ACheckpointCutShortAtAnyStepLoadsTheLastCommit) {
    struct CutShort {};
    const struct {
        core::CheckpointStep step;
        int occurrence;  // the how-manieth time the step comes
    } cases[] = {
        {core::CheckpointStep::Marked, 1},      {core::CheckpointStep::WritingFile, 1},
        {core::CheckpointStep::WritingFile, 2}, {core::CheckpointStep::FileWritten, 1},
        {core::CheckpointStep::FileWritten, 2}, {core::CheckpointStep::BeforeReset, 1},
    };
    const std::string railCar(5000, 'a');
    const std::string option(3000, 'o');
    const std::string railCarAfter = With(With(railCar, 5, '1'), 900, '2') + std::string(700, 'g');
    const std::string optionAfter = With(option, 10, 'x').substr(0, 2000);
    for (const auto& c : cases) {
        SCOPED_TRACE("step " + std::to_string(static_cast<int>(c.step)) + " #" + std::to_string(c.occurrence));
        for (const std::string& name : {kRailCar, kOption, std::string("serialdata.ads"), std::string("journal.ads")}) {
            fs::remove(dir_.File(name));
        }
        PutOnDisk(kRailCar, railCar);
        PutOnDisk(kOption, option);
        ClearLog();
        JournalPolicy cutting;
        int seen = 0;
        cutting.checkpointProbe = [&](core::CheckpointStep step) {
            if (step == c.step && ++seen == c.occurrence) throw CutShort{};
        };
        Restart(cutting);
        ASSERT_EQ(Files().Read(kRailCar, kLargest).bytes, railCar);
        ASSERT_EQ(Files().Read(kOption, kLargest).bytes, option);
        Save(kRailCar, With(railCar, 5, '1'));
        Save(kOption, optionAfter);
        ASSERT_TRUE(Files().Commit());
        Save(kRailCar, railCarAfter);
        Save("serialdata.ads", "serials");
        ASSERT_TRUE(Files().Commit());
        EXPECT_THROW((void)Files().Checkpoint(), CutShort);

        EXPECT_EQ(ReadBack(kRailCar), railCarAfter);
        EXPECT_EQ(Files().Read(kOption, kLargest).bytes, optionAfter);
        EXPECT_EQ(Files().Read("serialdata.ads", kLargest).bytes, "serials");
        EXPECT_EQ(MaintLines(), std::vector<std::string>{});
        ASSERT_TRUE(Files().Checkpoint());
        EXPECT_EQ(OnDisk(kRailCar), railCarAfter);
        EXPECT_EQ(OnDisk(kOption), optionAfter);
        EXPECT_EQ(OnDisk("serialdata.ads"), "serials");
        EXPECT_EQ(JournalInUse(), core::JournalFileHeaderBytes());
        EXPECT_EQ(ReadBack(kRailCar), railCarAfter);
    }
}

// A data file that is not the one the checkpoint expects (removed, or cut, while the program ran) is written
// whole instead of in place.
TEST_F(JournaledFilesTest, ACheckpointWritesWholeAFileThatIsNotWhereItLeftIt) {
    const struct {
        const char* what;
        bool remove;
    } cases[] = {{"removed", true}, {"cut", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base(5000, 'a');
        TwoSavesOver(base);
        const std::string expected = With(With(base, 5, '1'), 900, '2');
        if (c.remove) {
            fs::remove(dir_.File(kRailCar));
        } else {
            fs::resize_file(dir_.File(kRailCar), 100);
        }
        const core::DataFolderWrites before = Files().DataFileWrites();
        ASSERT_TRUE(Files().Checkpoint());
        EXPECT_EQ(OnDisk(kRailCar), expected);
        EXPECT_EQ(Files().DataFileWrites().wholeFiles, before.wholeFiles + 1);
        EXPECT_EQ(ReadBack(kRailCar), expected);
    }
}

// A journal of the version before the checkpoint marks is read and its changes kept, but never appended
// to (its own reader would take the marks for damage): the first commit writes the files whole and starts a
// journal of this version.
TEST_F(JournaledFilesTest, AJournalOfTheOlderVersionIsReadThenReplacedByTheFirstCommit) {
    const std::string base(5000, 'a');
    const std::string changed = With(base, 5, '1');
    PutOnDisk(kRailCar, base);
    std::string old = journaltest::JournalOf({journaltest::ChangeGroup(kRailCar, base, changed, true)});
    old[8] = 1;
    PutOnDisk("journal.ads", old);
    ClearLog();

    Restart();
    ASSERT_EQ(Files().Read(kRailCar, kLargest).bytes, changed);
    EXPECT_EQ(OnDisk("journal.ads"), old) << "read, not touched";
    Save(kOption, "settings");
    ASSERT_TRUE(Files().Commit());
    EXPECT_EQ(OnDisk(kRailCar), changed);
    EXPECT_EQ(core::JournalContent::Scan(OnDisk("journal.ads")).Version(), core::kJournalVersion);
    Save(kRailCar, With(changed, 900, '2'));
    ASSERT_TRUE(Files().Commit());
    EXPECT_EQ(ReadBack(kRailCar), With(changed, 900, '2'));
    EXPECT_EQ(ReadBack(kOption), "settings");
    EXPECT_EQ(MaintLines(), std::vector<std::string>{});
}

}  // namespace

namespace {

// Short strings live inside the string object; a buffer of their own is at most this much more than its size.
constexpr std::uint64_t kSmallSlack = 64;

TEST_F(JournaledFilesTest, EachFileIsHeldOnceBetweenSavesAndLoads) {
    const std::string first(100000, 'a');
    const std::string second(110000, 'b');
    const std::string third(120000, 'c');
    Restart();
    Save(kOption, first);
    ASSERT_TRUE(Files().Commit());
    EXPECT_LE(Files().HeldImageBytes(), first.size() + kSmallSlack) << "the first image";
    Save(kOption, second);
    Save(kOption, third);  // a second image before the commit replaces the first
    ASSERT_TRUE(Files().Commit());
    EXPECT_LE(Files().HeldImageBytes(), third.size() + kSmallSlack) << "the image it replaced is not kept";
    const std::string patch = "patched";
    const JournaledFiles::ImagePatch patches[] = {{100, patch}};
    ASSERT_TRUE(Files().WritePatches(kOption, third.size(), patches, "Could not open option.ads"));
    ASSERT_TRUE(Files().Commit());
    EXPECT_LE(Files().HeldImageBytes(), third.size() + kSmallSlack) << "after patches";
    ASSERT_TRUE(Files().Checkpoint());
    EXPECT_LE(Files().HeldImageBytes(), third.size() + kSmallSlack) << "after the checkpoint";

    // A start over a journal whose changes grow the file: the bytes read are the image, grown once.
    std::string grown = third;
    grown.replace(100, patch.size(), patch);
    grown += std::string(30000, 'd');
    Save(kOption, grown);
    ASSERT_TRUE(Files().Commit());
    Restart();
    const JournaledFiles::FileView view = Files().View(kOption, kLargest);
    ASSERT_TRUE(view.inMemory);
    EXPECT_EQ(view.Bytes(), grown);
    EXPECT_LE(Files().HeldImageBytes(), grown.size() + kSmallSlack) << "the load keeps one copy";
    EXPECT_EQ(Files().Read(kOption, kLargest).bytes, grown) << "a read gives a copy of the same bytes";
    EXPECT_LE(Files().HeldImageBytes(), grown.size() + kSmallSlack);
}

}  // namespace
