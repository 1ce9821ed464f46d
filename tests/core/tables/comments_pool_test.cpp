#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/tables/rail_vehicles.h"
#include "tests/support/track_store_fixture.h"

namespace core {
namespace {

using testsupport::TrackStoreFixture;

class CommentsPoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f = std::make_unique<TrackStoreFixture>();
        // Fills slots 0 to 3 with vehicles that have no comments, so each test can use these
        // indexes directly.
        for (int i = 0; i < 4; ++i) f->vehicles->AddRailCarData(TrackStoreFixture::Vehicle(""), false);
    }
    RailVehicles& V() { return *f->vehicles; }
    std::unique_ptr<TrackStoreFixture> f;
};

TEST_F(CommentsPoolTest, TheLongestCommentLeavesRoomForItsTerminatorAndOneFreeByte) {
    // 49999 bytes and the terminator make 50000, which leaves no free byte, so the text is
    // refused. One byte less fits: text up to index 49997, terminator at 49998, free byte at
    // 49999.
    EXPECT_EQ(V().SetCarComments(0, std::string(49999, 'x')), 0);
    EXPECT_EQ(V().AreCarComments(0), 0);
    EXPECT_EQ(V().GetRailCarData(0).comments, -1) << "a refused comment changes nothing";
    EXPECT_EQ(V().CommentsPoolUsedLength(), 0);

    EXPECT_EQ(V().SetCarComments(0, std::string(49998, 'x')), 1);
    EXPECT_EQ(V().AreCarComments(0), 1);
    EXPECT_EQ(V().GetCarComments(0).size(), 49998u);
    EXPECT_EQ(V().CommentsPoolUsedLength(), 49999);
    EXPECT_EQ(V().CommentsPool()[49998], 0);
    EXPECT_EQ(V().CommentsPool()[49999], kFreeCommentByte);
    // Even an empty text takes a terminator and needs a free byte behind it, and only one byte is
    // left.
    EXPECT_EQ(V().SetCarComments(1, ""), 0) << "the pool is full";
}

TEST_F(CommentsPoolTest, AGapTakesATextOnlyWithOneFreeByteBehindIt) {
    ASSERT_EQ(V().SetCarComments(0, "aaa"), 1);  // bytes 0-3
    ASSERT_EQ(V().SetCarComments(1, "bbb"), 1);  // bytes 4-7
    EXPECT_EQ(V().GetRailCarData(0).comments, 0);
    EXPECT_EQ(V().GetRailCarData(1).comments, 4);
    EXPECT_EQ(V().CommentsPoolUsedLength(), 8);

    EXPECT_EQ(V().DeleteCarComments(0), 1);
    EXPECT_EQ(V().DeleteCarComments(0), 0) << "nothing left to remove";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(V().CommentsPool()[i], kFreeCommentByte) << i;
    EXPECT_EQ(V().GetCarComments(1), "bbb");

    // The freed gap is four bytes: a text of three would leave no free byte behind it.
    ASSERT_EQ(V().SetCarComments(2, "ccc"), 1);
    EXPECT_EQ(V().GetRailCarData(2).comments, 8);
    // Two bytes and a terminator take 0 to 2, and byte 3 stays free, so this one fits the gap.
    ASSERT_EQ(V().SetCarComments(3, "dd"), 1);
    EXPECT_EQ(V().GetRailCarData(3).comments, 0);
    EXPECT_EQ(V().GetCarComments(3), "dd");
    EXPECT_EQ(V().GetCarComments(2), "ccc");
    // The length runs to the end of the last text and includes gaps: byte 3 is free, yet the
    // result is 12 and not 11.
    EXPECT_EQ(V().CommentsPoolUsedLength(), 12);
}

TEST_F(CommentsPoolTest, DeletingAVehicleFreesItsCommentsOnlyWhenAsked) {
    ASSERT_EQ(V().SetCarComments(0, "keep"), 1);
    ASSERT_EQ(V().SetCarComments(1, "drop"), 1);
    // Both offsets are noted before the deletions, so that the pool can be checked without relying
    // on the deleted records.
    const int kept = V().GetRailCarData(0).comments;
    const int dropped = V().GetRailCarData(1).comments;
    ASSERT_EQ(V().DeleteRailCarData(0, false), 0);
    ASSERT_EQ(V().DeleteRailCarData(1, true), 0);
    EXPECT_NE(V().CommentsPool()[kept], kFreeCommentByte);
    EXPECT_EQ(V().GetCarComments(0), "keep") << "kept for the record that takes them over";
    EXPECT_EQ(V().CommentsPool()[dropped], kFreeCommentByte);
    EXPECT_EQ(V().AreCarComments(1), 0);
}

TEST_F(CommentsPoolTest, NoCommentsGiveAnEmptyText) {
    EXPECT_EQ(V().GetCarComments(2), "");
    EXPECT_EQ(V().AreCarComments(2), 0);
    // Having no comments is a normal state and must not be reported like a damaged offset.
    EXPECT_TRUE(f->TrapTexts().empty());
}

TEST_F(CommentsPoolTest, DamagedOffsetsAreNeverFollowedOutOfThePool) {
    // One offset lies beyond the end, the other is negative without being the -1 that means no
    // comments.
    V().MutableRailCarTable()[2].comments = 50000;
    V().MutableRailCarTable()[3].comments = -5;
    EXPECT_EQ(V().GetCarComments(2), "");
    // Returns 1 although no text can be freed, because the bad offset is reset to -1.
    EXPECT_EQ(V().DeleteCarComments(3), 1);
    EXPECT_EQ(V().GetRailCarData(3).comments, -1);
    EXPECT_EQ(f->TrapTexts(), (std::vector<std::string>{"Comments offset error - GetCarComments",
                                                        "Comments offset error - DeleteCarComments"}));

    // A text that runs to the end of the pool without a terminator stops there.
    for (int i = kCommentsPoolSize - 3; i < kCommentsPoolSize; ++i) V().CommentsPool()[i] = 'z';
    V().MutableRailCarTable()[2].comments = kCommentsPoolSize - 3;
    EXPECT_EQ(V().GetCarComments(2), "zzz");
    EXPECT_EQ(V().DeleteCarComments(2), 1);
    EXPECT_EQ(V().CommentsPool()[kCommentsPoolSize - 1], kFreeCommentByte);
}

TEST_F(CommentsPoolTest, AReplaceWithoutRoomKeepsTheOldCommentsWhereTheyWere) {
    struct Case {
        const char* label;
        int offset;        // of the old text; the rest of the pool is taken
        const char* old;   // no terminator when it runs to the pool's end
        const char* text;  // the new comments
        int result;
        const char* after;
    };
    const Case cases[] = {
        {"no room", 0, "old", "a longer text", 0, "old"},
        {"fits in the old room", 0, "old", "ab", 1, "ab"},
        {"empty text", 0, "old", "", 1, ""},
        {"old text runs to the pool's end", kCommentsPoolSize - 5, "zzzzz", "abcd", 0, "zzzzz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        const std::string old = c.old;
        for (std::uint8_t& byte : V().CommentsPool()) byte = 'x';
        std::copy(old.begin(), old.end(), V().CommentsPool().begin() + c.offset);
        if (c.offset + static_cast<int>(old.size()) < kCommentsPoolSize) V().CommentsPool()[c.offset + old.size()] = 0;
        V().MutableRailCarTable()[1].comments = c.offset;

        EXPECT_EQ(V().ReplaceCarComments(1, c.text), c.result);
        EXPECT_EQ(V().GetCarComments(1), c.after);
        if (c.result == 0) {
            EXPECT_EQ(V().GetRailCarData(1).comments, c.offset) << "the old comments stay in place";
        }
        if (std::string_view(c.text).empty()) {
            EXPECT_EQ(V().AreCarComments(1), 0);
        }
    }
}

TEST_F(CommentsPoolTest, ATextByteThatWouldReadAsFreeIsReplaced) {
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
    // one.
    ASSERT_EQ(V().SetCarComments(0,
                                 "a\xFF"
                                 "b"),
              1);
    EXPECT_EQ(V().GetCarComments(0), "a?b");
    ASSERT_EQ(V().SetCarComments(1, "next"), 1);
    EXPECT_EQ(V().GetRailCarData(1).comments, 4) << "the first comment's bytes are not taken";
    EXPECT_EQ(V().GetCarComments(0), "a?b");
}

}  // namespace
}  // namespace core
