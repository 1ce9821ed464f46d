#include <gtest/gtest.h>

#include "core/queues/output_queue.h"
#include "tests/core/queues/queue_test_support.h"

namespace core {
namespace {

using queuetest::Message;
using queuetest::QueueWorld;

class MessageStatusTest : public ::testing::Test {
  protected:
    // Declared before `queue`, which is built from its diagnostics and clock.
    QueueWorld world;
    OutputQueue queue{world.diagnostics, world.clock};
};

TEST_F(MessageStatusTest, The201stRecordPushesOutTheOldest) {
    // Entry 0 stays queued while 200 later messages come and go through entry 1.
    OutputMessage first = Message(kMessageFtp, 100, "first.txt");
    ASSERT_EQ(queue.AddOutMessage(first), 0);
    for (int n = 1; n <= 200; ++n) {
        OutputMessage m = Message(kMessageEmail, 100 + n);
        m.trackIndex = n;
        ASSERT_EQ(queue.AddOutMessage(m), 1);
        if (n < 200) queue.RemoveOutMessage(1);
        if (n == 199) {
            EXPECT_EQ(TextOf(queue.GetMessageStatus(199).fileToSend), "first.txt");
        }
    }
    EXPECT_EQ(TextOf(queue.GetMessageStatus(199).fileToSend), "KVT T1.txt");
    EXPECT_EQ(queue.GetMessageStatus(0).trackIndex, 200);
    EXPECT_EQ(queue.GetMessageStatus(199).trackIndex, 1);

    queue.UpdateMessageStatusTimeSent(0, core::MessageEnd::Sent);
    ASSERT_EQ(world.Traps().size(), 1u);
    EXPECT_EQ(world.Traps()[0].text,
              "Cannot find message status record to update sent time - UpdateMessageStatusTimeSent");
    EXPECT_EQ(world.Traps()[0].index1, 0);
    for (int i = 0; i < kMessageStatusSize; ++i) {
        ASSERT_EQ(queue.GetMessageStatus(i).sentTime, 0u) << "no other message's record is marked instead: " << i;
    }
}

TEST_F(MessageStatusTest, UpdateMarksTheRecordOfTheMessageNowAtThatIndex) {
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageHostFile, 100, "old.txt")), 0);
    world.clock.AdvanceMs(5000);
    const std::uint32_t sentAt = world.Now();
    queue.UpdateMessageStatusTimeSent(0, core::MessageEnd::Sent);
    queue.RemoveOutMessage(0);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageHostFile, 200, "new.txt")), 0) << "entry 0 is reused";
    world.clock.AdvanceMs(5000);

    queue.UpdateMessageStatusTimeSent(0, core::MessageEnd::GivenUp);

    const MessageStatusRecord newer = queue.GetMessageStatus(0);
    EXPECT_EQ(TextOf(newer.fileToSend), "new.txt");
    EXPECT_EQ(newer.sentTime, world.Now());
    EXPECT_EQ(newer.deleted, 1);
    const MessageStatusRecord older = queue.GetMessageStatus(1);
    EXPECT_EQ(TextOf(older.fileToSend), "old.txt");
    EXPECT_EQ(older.sentTime, sentAt) << "the sent message keeps its own time";
    EXPECT_EQ(older.deleted, 0);
    EXPECT_TRUE(world.Traps().empty());
}

TEST_F(MessageStatusTest, BadIndexesAreDataTrapsAndChangeNothing) {
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageEmail, 100, "only.txt")), 0);
    struct Case {
        int index;
        bool update;
        const char* trap;
    };
    const Case cases[] = {
        {200, false, "Rail car index error - DeleteCarComments"},
        {-1, false, "Rail car index error - DeleteCarComments"},
        {200, true, "Message que index error - UpdateMessageStatusTimeSent"},
        {-5, true, "Message que index error - UpdateMessageStatusTimeSent"},
        {3, true, "Cannot find message status record to update sent time - UpdateMessageStatusTimeSent"},
    };
    for (const Case& c : cases) {
        if (c.update) {
            queue.UpdateMessageStatusTimeSent(c.index, core::MessageEnd::GivenUp);
        } else {
            EXPECT_EQ(TextOf(queue.GetMessageStatus(c.index).fileToSend), "only.txt") << "record 0 instead";
        }
        ASSERT_FALSE(world.Traps().empty());
        EXPECT_EQ(world.Traps().back().text, c.trap);
        EXPECT_EQ(world.Traps().back().index1, c.index);
    }
    EXPECT_EQ(queue.GetMessageStatus(0).sentTime, 0u);
    EXPECT_EQ(queue.GetMessageStatus(0).deleted, 0);
}

TEST_F(MessageStatusTest, AddMessageStatusPutsTheRecordFirst) {
    MessageStatusRecord record = EmptyMessageStatusRecord();
    // Of the 205 records the first five, 0 to 4, are pushed out, which leaves 204 in front and 5
    // at the end. The remainder keeps queueIndex within 0 to 199.
    for (int n = 0; n < 205; ++n) {
        record.inUse = 1;
        record.queueIndex = n % 200;
        record.creationTime = static_cast<std::uint32_t>(n);
        queue.AddMessageStatus(record);
    }
    EXPECT_EQ(queue.GetMessageStatus(0).creationTime, 204u);
    EXPECT_EQ(queue.GetMessageStatus(199).creationTime, 5u);
    EXPECT_EQ(queue.GetOutMessageCount(), 0) << "the queue itself is not touched";
}

}  // namespace
}  // namespace core
