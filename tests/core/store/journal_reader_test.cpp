#include "core/store/journal_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/journal_group.h"
#include "tests/core/store/journal_test_support.h"

// The journal as a start reads it: whole groups in order, nothing of a group cut short or damaged, nor of
// anything behind it; changes only to the very file they were made to.
namespace {

using core::JournalContent;
using core::ReplayOutcome;
using journaltest::ChangeGroup;
using journaltest::JournalOf;
using journaltest::With;

const std::string kFile = "railcar.ads";

// Three saves of one file as a chain: each group holds only the difference between one state and
// the next, so a group makes sense only over the state before it. The second state is 3005 bytes
// long (3000 plus "grown") and the third is back at 3000, which makes the replay both lengthen and
// shorten the image.
struct ThreeSaves {
    std::string base = std::string(3000, 'b');
    std::vector<std::string> states;  // after each group
    std::vector<core::JournalGroupWriter> groups;
    std::string journal;

    ThreeSaves() {
        states = {With(base, 10, 'X'), With(With(base, 10, 'X'), 2000, 'Y') + "grown", With(base, 10, 'Z')};
        // Only the first group carries an identity, that of the base. The other two rest on
        // whatever the group before them left.
        groups.push_back(ChangeGroup(kFile, base, states[0], true));
        groups.push_back(ChangeGroup(kFile, states[0], states[1], false));
        groups.push_back(ChangeGroup(kFile, states[1], states[2], false));
        journal = JournalOf(groups);
    }
    // Finish must get the number 3, the one JournalOf gave this group, so that the bytes measured
    // here are the bytes at the end of the journal.
    std::size_t LastGroupStart() const { return journal.size() - groups[2].Finish(3).size(); }
};

// A replay without an image comes back as "<no file>", which equals none of the states, so a
// comparison with a state fails instead of throwing on an empty optional.
std::string Replayed(const JournalContent& content, const std::string& disk) {
    return content.Replay(kFile, disk).image.value_or("<no file>");
}

TEST(JournalReaderTest, AppliesEveryGroupInOrder) {
    const ThreeSaves saves;
    const JournalContent content = JournalContent::Scan(saves.journal);
    EXPECT_EQ(content.HeaderState(), core::JournalHeaderState::Sound);
    EXPECT_EQ(content.GroupCount(), 3);
    EXPECT_EQ(content.LastSequence(), 3u);
    EXPECT_EQ(content.GoodLength(), saves.journal.size());
    EXPECT_EQ(content.TailProblem(), "");
    const core::JournalReplay replay = content.Replay(kFile, saves.base);
    EXPECT_EQ(replay.outcome, ReplayOutcome::Applied);
    EXPECT_EQ(replay.changesApplied, 3);
    EXPECT_EQ(replay.image, saves.states[2]);
    // A file that no group mentions has an outcome of its own, which keeps it apart from a file
    // whose journaled changes do not fit it (NotMatching).
    EXPECT_EQ(content.Replay("option.ads", std::string("as is")).outcome, ReplayOutcome::NotInJournal);
}

TEST(JournalReaderTest, AJournalCutAtEveryByteOfItsLastGroupLoadsTheGroupsBeforeIt) {
    const ThreeSaves saves;
    // The first cut falls exactly between groups 2 and 3. That is a whole journal of two groups,
    // so there is no problem to report; one byte further the tail is 1 byte long and the message
    // must give that length.
    for (std::size_t cut = saves.LastGroupStart(); cut < saves.journal.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const JournalContent content = JournalContent::Scan(saves.journal.substr(0, cut));
        // The checks in this loop are ASSERTs, so the first bad cut ends the test rather than
        // repeating its failure for the cuts that follow.
        ASSERT_EQ(content.GroupCount(), 2);
        ASSERT_EQ(content.GoodLength(), saves.LastGroupStart());
        ASSERT_EQ(Replayed(content, saves.base), saves.states[1]);
        if (cut == saves.LastGroupStart()) {
            ASSERT_EQ(content.TailProblem(), "");
        } else {
            ASSERT_EQ(content.TailProblem(),
                      "journal.ads: " + std::to_string(cut - saves.LastGroupStart()) + " bytes from byte " +
                          std::to_string(saves.LastGroupStart()) +
                          " are a group cut short; they are ignored and the 2 whole groups before them count");
            ASSERT_TRUE(content.TailIsCutShort());
        }
    }
}

TEST(JournalReaderTest, AFlippedBitAnywhereInTheLastGroupLoadsTheGroupsBeforeIt) {
    const ThreeSaves saves;
    for (std::size_t at = saves.LastGroupStart(); at < saves.journal.size(); ++at) {
        // Bits 0 and 5 change a byte by 1 and by 32, and the outer loop takes them through the
        // whole group, so no part of it may go unchecked by Scan.
        for (const int bit : {0, 5}) {
            SCOPED_TRACE("bit " + std::to_string(bit) + " of byte " + std::to_string(at));
            std::string damaged = saves.journal;
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
            const JournalContent content = JournalContent::Scan(damaged);
            ASSERT_EQ(content.GroupCount(), 2);
            ASSERT_EQ(Replayed(content, saves.base), saves.states[1]);
            // Only the presence of a problem is asked for, not its wording; the next test ties the
            // wording to chosen kinds of damage.
            ASSERT_NE(content.TailProblem(), "");
        }
    }
}

TEST(JournalReaderTest, NothingBehindADamagedGroupCounts) {
    const ThreeSaves saves;
    const std::size_t secondStart = core::JournalFileHeaderBytes().size() + saves.groups[0].Finish(1).size();
    const struct {
        const char* what;
        std::string journal;
        const char* problem;
    } cases[] = {
        {"a flipped byte in the second group", With(saves.journal, secondStart + 40, '\x7F'),
         "a damaged group (its check sum does not match)"},
        {"the second group numbered out of turn",
         JournalOf({saves.groups[0]}) + saves.groups[1].Finish(5) + saves.groups[2].Finish(6),
         "a group out of sequence"},
        {"zeros in place of the second group, the third behind them",
         saves.journal.substr(0, secondStart) + std::string(saves.groups[1].Finish(2).size(), '\0') +
             saves.groups[2].Finish(3),
         "not a group"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const JournalContent content = JournalContent::Scan(c.journal);
        EXPECT_EQ(content.GroupCount(), 1);
        EXPECT_EQ(Replayed(content, saves.base), saves.states[0]);
        EXPECT_NE(content.TailProblem().find(c.problem), std::string::npos) << content.TailProblem();
        EXPECT_FALSE(content.TailIsCutShort());
    }
}

// A journal is given its room in advance: zeros behind its groups are that room, and a group cut short
// there leaves its first bytes and zeros. Neither is damage.
TEST(JournalReaderTest, TheRoomBehindTheGroupsAndAGroupCutShortInItAreNoDamage) {
    const ThreeSaves saves;
    const std::string room(4096, '\0');
    const std::size_t last = saves.LastGroupStart();
    const std::string lastGroup = saves.groups[2].Finish(3);
    const struct {
        const char* what;
        std::string journal;
        int groups;
        bool cutShort;
    } cases[] = {
        {"the room behind all three", saves.journal + room, 3, false},
        {"the third cut in its header", saves.journal.substr(0, last + 3) + room, 2, true},
        {"the third cut in its entries", saves.journal.substr(0, last + 60) + room, 2, true},
        {"the third without its check sum", saves.journal.substr(0, saves.journal.size() - 4) + room, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const JournalContent content = JournalContent::Scan(c.journal);
        EXPECT_EQ(content.GroupCount(), c.groups);
        EXPECT_EQ(content.TailIsCutShort(), c.cutShort);
        EXPECT_EQ(content.TailProblem().empty(), !c.cutShort) << content.TailProblem();
        EXPECT_EQ(content.GoodLength(), c.groups == 3 ? saves.journal.size() : last);
        EXPECT_EQ(Replayed(content, saves.base), saves.states[static_cast<std::size_t>(c.groups - 1)]);
    }
    // Behind the room, bytes that are not zero are damage, not a group cut short.
    const JournalContent damaged = JournalContent::Scan(saves.journal.substr(0, last + 60) + room + lastGroup);
    EXPECT_EQ(damaged.GroupCount(), 2);
    EXPECT_FALSE(damaged.TailIsCutShort());
    EXPECT_NE(damaged.TailProblem(), "");
}

// A group whose check sum is right but whose entries would write outside their file or the folder.
TEST(JournalReaderTest, EntriesThatDoNotAddUpAreRefusedEvenUnderAGoodCheckSum) {
    const ThreeSaves saves;
    const auto rawGroup = [](core::JournalEntryHeader header, std::string tail) {
        core::JournalGroupWriter group;
        std::string entry(reinterpret_cast<const char*>(&header), sizeof header);
        group.AddRawEntry(entry + tail);
        return group;
    };
    const auto change = [](const char* file, std::uint32_t size, std::uint32_t ranges) {
        core::JournalEntryHeader h{};
        h.type = core::kJournalChangeEntry;
        std::strncpy(h.file, file, sizeof h.file - 1);
        h.size = size;
        h.value = ranges;
        return h;
    };
    const auto range = [](std::uint32_t offset, std::uint32_t length) {
        const core::JournalRange r{offset, length};
        return std::string(reinterpret_cast<const char*>(&r), sizeof r) + std::string(length, 'r');
    };
    // A first range that claims far more bytes than the group holds, with a second range behind it: the
    // reader must not step past the group's end to the second one.
    const core::JournalRange huge{0, 4'000'000};
    const std::string hugeThenSecond =
        std::string(reinterpret_cast<const char*>(&huge), sizeof huge) + range(0, 4) + range(4, 4);
    core::JournalEntryHeader unknownType = change("railcar.ads", 10, 0);
    unknownType.type = 9;
    const struct {
        const char* what;
        core::JournalGroupWriter group;
    } cases[] = {
        {"a range beyond the file's size", rawGroup(change("railcar.ads", 10, 1), range(8, 4))},
        {"a range longer than the group", rawGroup(change("railcar.ads", 10, 1), range(0, 4).substr(0, 10))},
        {"more ranges than the group holds", rawGroup(change("railcar.ads", 10, 2), range(0, 4))},
        {"a range of 4,000,000 bytes before a second range",
         rawGroup(change("railcar.ads", 4'000'000, 3), hugeThenSecond)},
        {"bytes after the last entry", rawGroup(change("railcar.ads", 10, 1), range(0, 4) + "extra")},
        {"a file outside the folder", rawGroup(change("../railcar.ads", 10, 0), "")},
        {"a file larger than any data file", rawGroup(change("railcar.ads", 9u << 20, 0), "")},
        {"an unknown entry", rawGroup(unknownType, "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const JournalContent content = JournalContent::Scan(JournalOf({saves.groups[0], c.group}));
        EXPECT_EQ(content.GroupCount(), 1);
        EXPECT_NE(content.TailProblem().find("a group whose entries do not add up"), std::string::npos);
        EXPECT_EQ(Replayed(content, saves.base), saves.states[0]);
    }
}

TEST(JournalReaderTest, TheHeaderTellsAJournalFromAnythingElse) {
    std::string newer = core::JournalFileHeaderBytes();
    newer[8] = static_cast<char>(core::kJournalVersion + 1);
    std::string older = core::JournalFileHeaderBytes();
    older[8] = 1;
    std::string beforeAny = core::JournalFileHeaderBytes();
    beforeAny[8] = 0;
    const struct {
        const char* what;
        std::string bytes;
        core::JournalHeaderState state;
    } cases[] = {
        {"no bytes", "", core::JournalHeaderState::NoJournal},
        {"a header alone", core::JournalFileHeaderBytes(), core::JournalHeaderState::Sound},
        {"a header cut short", core::JournalFileHeaderBytes().substr(0, 10), core::JournalHeaderState::NotAJournal},
        {"another file", std::string(100, 'T'), core::JournalHeaderState::NotAJournal},
        {"a newer version", newer, core::JournalHeaderState::NewerVersion},
        {"version 1, before the checkpoint marks", older, core::JournalHeaderState::Sound},
        {"version 0, never written", beforeAny, core::JournalHeaderState::NotAJournal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const JournalContent content = JournalContent::Scan(c.bytes);
        EXPECT_EQ(content.HeaderState(), c.state);
        EXPECT_FALSE(content.HasEntries());
    }
}

// The changes apply after the last identity that matches the data file: the file they were made to, or the
// one a checkpoint wrote whole. Any other file stands as it is.
TEST(JournalReaderTest, ChangesApplyOnlyToTheFileTheyWereMadeTo) {
    const ThreeSaves saves;
    // A checkpoint was writing the file whole when the reset came: its identity is at the end.
    core::JournalGroupWriter intent;
    // This group has an identity and no change. It says which bytes the data file will hold once
    // the checkpoint has written it.
    intent.AddIdentity(kFile, core::IdentityOf(saves.states[2]));
    const std::vector<core::JournalGroupWriter> withIntent = {saves.groups[0], saves.groups[1], saves.groups[2],
                                                              intent};
    const std::string checkpointing = JournalOf(withIntent);
    // With the intent in the journal the base still matches the identity in group 1, and three
    // changes lead to states[2]. If the disk already holds states[2], the identity at the end
    // matches and nothing follows it, so the outcome is Applied with 0 changes. An absent file
    // matches only a journal whose first identity was taken of no file, as in the last case.
    const struct {
        const char* what;
        std::string journal;
        std::optional<std::string> disk;
        ReplayOutcome outcome;
        std::optional<std::string> image;
        int changes;
    } cases[] = {
        {"the file the changes were made to", saves.journal, saves.base, ReplayOutcome::Applied, saves.states[2], 3},
        {"a file put in its place", saves.journal, std::string(3000, 'q'), ReplayOutcome::NotMatching,
         std::string(3000, 'q'), 0},
        {"the file removed", saves.journal, std::nullopt, ReplayOutcome::NotMatching, std::nullopt, 0},
        {"not yet written whole by the checkpoint", checkpointing, saves.base, ReplayOutcome::Applied, saves.states[2],
         3},
        {"already written whole by the checkpoint", checkpointing, saves.states[2], ReplayOutcome::Applied,
         saves.states[2], 0},
        {"a file the journal created", JournalOf({ChangeGroup(kFile, std::nullopt, "new file", true)}), std::nullopt,
         ReplayOutcome::Applied, std::string("new file"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const JournalContent content = JournalContent::Scan(c.journal);
        // The optional is built by hand so that an absent file stays absent instead of becoming an
        // empty one. The view points into c.disk, which outlives the call.
        const core::JournalReplay replay =
            content.Replay(kFile, c.disk ? std::optional<std::string_view>(*c.disk) : std::nullopt);
        EXPECT_EQ(replay.outcome, c.outcome);
        EXPECT_EQ(replay.image, c.image);
        EXPECT_EQ(replay.changesApplied, c.changes);
        EXPECT_EQ(replay.problem.empty(), c.outcome != ReplayOutcome::NotMatching) << replay.problem;
    }
}

TEST(JournalReaderTest, ChangesThatDoNotLeadToTheNextIdentityStopThere) {
    const ThreeSaves saves;
    core::JournalGroupWriter wrongIdentity;
    // This identity stands between two good changes. After the first one the image is states[0],
    // which does not match it, so the replay stops with 1 change applied and leaves out the third
    // group, though that one was made to states[0].
    wrongIdentity.AddIdentity(kFile, core::IdentityOf(std::string_view("not where the changes lead")));
    const JournalContent content = JournalContent::Scan(
        JournalOf({saves.groups[0], wrongIdentity, ChangeGroup(kFile, saves.states[0], saves.states[1], false)}));
    const core::JournalReplay replay = content.Replay(kFile, saves.base);
    EXPECT_EQ(replay.image, saves.states[0]);
    EXPECT_EQ(replay.changesApplied, 1);
    EXPECT_NE(replay.problem.find("do not lead to the file the journal expected"), std::string::npos);
}

TEST(JournalReaderTest, CarriedEntriesReplayAsTheOriginalsDid) {
    const ThreeSaves saves;
    core::JournalGroupWriter other = ChangeGroup("option.ads", std::string("o"), "p", true);
    const JournalContent original =
        JournalContent::Scan(JournalOf({saves.groups[0], other, saves.groups[1], saves.groups[2]}));
    core::JournalGroupWriter carried;
    // The entries of three groups end up in a single one, so their order inside it is all that
    // keeps the changes in sequence.
    original.CarryEntriesOf(kFile, carried);
    // The copy starts at number 40: a journal need not begin at 1.
    const JournalContent copy = JournalContent::Scan(JournalOf({carried}, 40));
    EXPECT_EQ(copy.MentionedFiles(), std::vector<std::string>{kFile});
    EXPECT_EQ(Replayed(copy, saves.base), saves.states[2]);
    // The file named in three groups is listed once, and the order is that of first mention;
    // sorted by name, "option.ads" would come first.
    EXPECT_EQ(original.MentionedFiles(), (std::vector<std::string>{kFile, "option.ads"}));
}

// A checkpoint writes each file in place along the ranges its changes touched, after a mark that names the
// file it is writing. Cut short, it leaves any mix of the old bytes and the new ones (pwrite does not keep
// the order of the ranges on the disk), with the file's new size or its old one: the changes applied again
// over that mix give the marked file.
struct MarkedCheckpoint {
    std::string base = std::string(3000, 'b');
    std::string second;
    std::string final;
    std::string journal;
    std::vector<core::ByteRange> written;  // the ranges the checkpoint writes

    explicit MarkedCheckpoint(std::uint32_t version = core::kJournalVersion) {
        const ThreeSaves saves;
        second = saves.states[1];  // grown by 5 bytes
        final = With(With(base, 10, 'Z'), 2500, 'W') + "tail!";
        core::JournalGroupWriter mark;
        mark.AddCheckpointMark(kFile, core::IdentityOf(final));
        journal = JournalOf({saves.groups[0], saves.groups[1], ChangeGroup(kFile, second, base, false),
                             ChangeGroup(kFile, base, final, false), mark});
        journal[8] = static_cast<char>(version);
        written = JournalContent::Scan(journal).Replay(kFile, base).changedRanges;
    }

    // The base file with the given ranges of the final one written over it (pwrite beyond the end leaves
    // zeros before it), and cut or extended to the final size when `sized`.
    std::string Mix(unsigned rangesWritten, bool sized) const {
        std::string disk = base;
        for (std::size_t r = 0; r < written.size(); ++r) {
            if ((rangesWritten & (1u << r)) == 0) continue;
            const core::ByteRange range = written[r];
            if (disk.size() < range.offset + range.length) disk.resize(range.offset + range.length, '\0');
            disk.replace(range.offset, range.length, final, range.offset, range.length);
        }
        if (sized) disk.resize(final.size(), '\0');
        return disk;
    }
};

TEST(JournalReaderTest, ACheckpointInPlaceCutShortAnywhereReplaysToTheMarkedFile) {
    const MarkedCheckpoint checkpoint;
    const JournalContent content = JournalContent::Scan(checkpoint.journal);
    ASSERT_EQ(content.TailProblem(), "");
    // Every byte where the two files differ lies in a range the checkpoint writes.
    ASSERT_GE(checkpoint.written.size(), 3u);
    ASSERT_EQ(checkpoint.Mix((1u << checkpoint.written.size()) - 1, true), checkpoint.final);
    for (unsigned mask = 0; mask < (1u << checkpoint.written.size()); ++mask) {
        for (const bool sized : {false, true}) {
            SCOPED_TRACE("ranges written " + std::to_string(mask) + (sized ? ", sized" : ""));
            const std::string disk = checkpoint.Mix(mask, sized);
            const core::JournalReplay replay = content.Replay(kFile, disk);
            EXPECT_EQ(replay.outcome, ReplayOutcome::Applied);
            EXPECT_EQ(replay.image, checkpoint.final);
            EXPECT_EQ(replay.problem, "");
            // A file written to its end needs no more writes; any other needs the same ranges again.
            if (disk == checkpoint.final) {
                EXPECT_EQ(replay.changesApplied, 0);
            } else {
                EXPECT_EQ(replay.changedRanges, checkpoint.written);
            }
        }
    }
}

TEST(JournalReaderTest, AMixThatNoCheckpointCouldLeaveIsNotChanged) {
    const MarkedCheckpoint checkpoint;
    const JournalContent content = JournalContent::Scan(checkpoint.journal);
    // A byte outside every range the checkpoint writes.
    const std::string damaged = With(checkpoint.Mix(1, false), 1500, '!');
    const core::JournalReplay replay = content.Replay(kFile, damaged);
    EXPECT_EQ(replay.outcome, ReplayOutcome::NotMatching);
    EXPECT_EQ(replay.image, damaged);
    EXPECT_EQ(replay.changesApplied, 0);
    EXPECT_NE(replay.problem.find("nor one they were being written into"), std::string::npos) << replay.problem;
    // Without a mark, a mix is not taken for the file the checkpoint was writing.
    const ThreeSaves saves;
    EXPECT_EQ(JournalContent::Scan(saves.journal).Replay(kFile, checkpoint.Mix(1, false)).outcome,
              ReplayOutcome::NotMatching);
}

TEST(JournalReaderTest, OverAMixOnlyTheLastMarkCounts) {
    // A first checkpoint was cut short, more changes came, and the second one was cut short too: the file
    // holds bytes of the second target that the first mark knows nothing of.
    const MarkedCheckpoint first;
    const std::string later = With(first.final, 100, 'L');
    core::JournalGroupWriter mark;
    mark.AddCheckpointMark(kFile, core::IdentityOf(later));
    const std::string journal = first.journal.substr(0, first.journal.size()) +
                                ChangeGroup(kFile, first.final, later, false).Finish(6) + mark.Finish(7);
    const JournalContent content = JournalContent::Scan(journal);
    ASSERT_EQ(content.GroupCount(), 7);
    const std::string disk = With(first.base, 100, 'L');
    const core::JournalReplay replay = content.Replay(kFile, disk);
    EXPECT_EQ(replay.outcome, ReplayOutcome::Applied);
    EXPECT_EQ(replay.image, later);
    EXPECT_EQ(replay.problem, "");
}

TEST(JournalReaderTest, AVersion1JournalIsReadAndHoldsNoMarks) {
    const ThreeSaves saves;
    std::string old = saves.journal;
    old[8] = 1;
    EXPECT_EQ(Replayed(JournalContent::Scan(old), saves.base), saves.states[2]);
    const MarkedCheckpoint marked(1);
    const JournalContent content = JournalContent::Scan(marked.journal);
    EXPECT_EQ(content.GroupCount(), 4);
    EXPECT_NE(content.TailProblem().find("do not add up"), std::string::npos) << content.TailProblem();
}

}  // namespace
