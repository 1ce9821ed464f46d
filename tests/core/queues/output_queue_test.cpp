#include "core/queues/output_queue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/queues/message_file.h"
#include "tests/core/queues/queue_test_support.h"

namespace core {
namespace {

using queuetest::Message;
using queuetest::QueueWorld;

// Tests read the counter before and after an operation, so both a missing notice and one sent for
// a refused call show up.
class CountingListener final : public OutputQueueListener {
  public:
    void OutputQueueChanged() override { ++changes; }
    int changes = 0;
};

// The settings stay public so a test can change them between two adds; the queue sees the new
// values on the next add, without the source being set again.
class FixedDestinations final : public MessageDestinationSource {
  public:
    MessageDestinationSettings GetMessageDestinationSettings() const override { return settings; }
    MessageDestinationSettings settings;
};

// Members are built in declaration order: world comes first because the queue is constructed with
// its diagnostics and clock. The constructor body runs after all three exist, so the listener is
// complete when the queue gets its address.
class OutputQueueTest : public ::testing::Test {
  protected:
    OutputQueueTest() { queue.SetListener(&listener); }

    // An existing file with an absolute path in the test folder.
    std::string MakeFile(const std::string& name) {
        const std::string path = world.dir.File(name);
        // The stream is a temporary, closed at the end of this statement, so the content is on
        // disk before the path is returned. A file of the same name is overwritten, which lets a
        // loop call this once per case.
        std::ofstream(path) << "report\r\n";
        return path;
    }

    QueueWorld world;
    OutputQueue queue{world.diagnostics, world.clock};
    CountingListener listener;
};

TEST_F(OutputQueueTest, AddFillsLowestFreeEntryAndRefusesThe201st) {
    const std::uint32_t t = world.Now() - 5;
    for (int i = 0; i < kOutputQueueSize; ++i) {
        OutputMessage m = Message(kMessageEmail, t);
        m.trackIndex = i;
        ASSERT_EQ(queue.AddOutMessage(m), i);
    }
    EXPECT_EQ(queue.GetOutMessageCount(), 200);
    const MessageStatusRecord newest = queue.GetMessageStatus(0);
    const MessageStatusRecord oldest = queue.GetMessageStatus(199);

    EXPECT_EQ(queue.AddOutMessage(Message(kMessageFtp, t)), std::nullopt);
    EXPECT_EQ(queue.GetOutMessageCount(), 200);
    EXPECT_EQ(queue.GetMessageStatus(0).queueIndex, newest.queueIndex) << "a refused message gets no record";
    EXPECT_EQ(queue.GetMessageStatus(0).messageType, kMessageEmail);
    EXPECT_EQ(queue.GetMessageStatus(199).queueIndex, oldest.queueIndex);
    EXPECT_EQ(oldest.queueIndex, 0);

    // A freed entry is the next one used, and the copy handed out is the message as added.
    queue.RemoveOutMessage(57);
    OutputMessage again = Message(kMessageHostFile, t, "aei01.txt");
    again.inUse = 0;  // the queue marks it in use itself
    again.trackIndex = 12;
    ASSERT_EQ(queue.AddOutMessage(again), 57);
    const OutputMessage copy = queue.GetMessageOutQue(57);
    EXPECT_EQ(copy.inUse, 1);
    EXPECT_EQ(copy.messageType, kMessageHostFile);
    EXPECT_EQ(copy.trackIndex, 12);
    EXPECT_EQ(copy.messageNumber, -1);
    EXPECT_EQ(TextOf(copy.fileToSend), "aei01.txt");
    EXPECT_TRUE(world.Traps().empty());
}

TEST_F(OutputQueueTest, StatusRecordCopiesTheMessageAndNamesItsDestination) {
    FixedDestinations destinations;
    destinations.settings.emailSendTo = "clerk@yard.example";
    destinations.settings.makerEmailSendTo = "support@maker.example";
    destinations.settings.ftpServerName = {"ftp0.example", "ftp1.example", "ftp2.example", "ftp3.example"};
    destinations.settings.makerFtpServerName = "ftp.maker.example";
    destinations.settings.hostIpAddress = "192.168.10.20";
    destinations.settings.hostPort = 2101;
    queue.SetDestinationSource(&destinations);

    struct Case {
        int type;
        int emailKind;
        int ftpServerNumber;
        std::string destination;
    };
    const Case cases[] = {
        {kMessageEmail, kEmailTrackReport, 0, "clerk@yard.example"},
        {kMessageEmail, kEmailMaintLog, 0, "support@maker.example"},
        {kMessageEmail, kEmailTestMessage, 0, "support@maker.example"},
        {kMessageFtp, 0, 2, "ftp2.example"},
        {kMessageFtp, 0, 4, ""},   // no fifth FTP setup
        {kMessageFtp, 0, -1, ""},  //
        {kMessageFtpMaker, 0, 0, "ftp.maker.example"},
        {kMessageHostFile, 0, 0, "192.168.10.20 - 2101"},
        {kMessageHostTest, 0, 0, ""},
        {kMessageNetworkTag, 0, 0, ""},
    };
    for (const Case& c : cases) {
        OutputMessage m = Message(c.type, 1742540000, "KVT T3.txt");
        SetText(m.sourceFileName, "T3 report.txt");
        m.transferMode = 2;
        m.trackIndex = 3;
        m.emailKind = c.emailKind;
        m.ftpServerNumber = c.ftpServerNumber;
        const std::optional<int> index = queue.AddOutMessage(m);
        ASSERT_TRUE(index);
        const MessageStatusRecord r = queue.GetMessageStatus(0);
        EXPECT_EQ(TextOf(r.destination), c.destination) << c.type << "/" << c.emailKind << "/" << c.ftpServerNumber;
        EXPECT_EQ(r.inUse, 1);
        EXPECT_EQ(r.messageType, c.type);
        EXPECT_EQ(r.transferMode, 2);
        EXPECT_EQ(r.creationTime, 1742540000u);
        EXPECT_EQ(TextOf(r.fileToSend), "KVT T3.txt");
        EXPECT_EQ(TextOf(r.sourceFileName), "T3 report.txt");
        EXPECT_EQ(r.trackIndex, 3);
        EXPECT_EQ(r.emailKind, c.emailKind);
        EXPECT_EQ(r.sentTime, 0u);
        EXPECT_EQ(r.queueIndex, *index);
        EXPECT_EQ(r.deleted, 0);
    }

    // A destination longer than its field is cut, never written past it.
    destinations.settings.emailSendTo = std::string(60, 'a') + "@yard.example";
    ASSERT_GE(queue.AddOutMessage(Message(kMessageEmail, 1742540000)), 0);
    EXPECT_EQ(TextOf(queue.GetMessageStatus(0).destination), std::string(43, 'a'));
}

// Both time bounds are strict. An entry counts when its creation time is later than that of the
// given entry and earlier than the current second; -1 starts a walk without a lower bound.
TEST_F(OutputQueueTest, FindNextWantsATimeAfterTheGivenEntryAndBeforeThisSecond) {
    const std::uint32_t now = world.Now();
    // Entries 0 and 1 share a time, entry 2 is older than both though added later, and entry 3
    // carries the current second. A search that followed index order, or let in the current
    // second, would therefore give a different answer below.
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtp, now - 20)), 0);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtp, now - 20)), 1);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtp, now - 30)), 2);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtp, now)), 3);  // created in this second
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageEmail, now - 40)), 4);

    EXPECT_EQ(queue.FindNextMessageout(kMessageFtp, -1), 2) << "the oldest comes first";
    EXPECT_EQ(queue.FindNextMessageout(kMessageFtp, 2), 0) << "equal times: the lower index";
    EXPECT_EQ(queue.FindNextMessageout(kMessageFtp, 0), -1) << "the same time is not after entry 0";
    EXPECT_EQ(queue.FindNextMessageout(kMessageEmail, -1), 4);
    EXPECT_EQ(queue.FindNextMessageout(kMessageHostFile, -1), -1);
    EXPECT_EQ(queue.CountMessages(kMessageFtp), 4) << "the count takes this second's message too";
    EXPECT_EQ(queue.CountMessages(kMessageAnyFtp), 4);
    EXPECT_EQ(queue.CountMessages(kMessageHostFile), 0);

    // The walk of a sender: the handled entry is removed, its time still bounds the next search.
    queue.RemoveOutMessage(2);
    // Entry 2 is free by now, yet its creation time, now - 30, is still read as the lower bound.
    // Removal must leave that time in place, or a sender that removes what it has handled would
    // lose its position.
    EXPECT_EQ(queue.FindNextMessageout(kMessageFtp, 2), 0);

    world.clock.AdvanceMs(1000);
    // One second later entry 3 lies before the clock and after entry 0's time. Entry 1 is still
    // passed over because its time equals that of entry 0.
    EXPECT_EQ(queue.FindNextMessageout(kMessageFtp, 0), 3) << "found from the next second on";
    EXPECT_TRUE(world.Traps().empty());
}

TEST_F(OutputQueueTest, ATicketGoesStaleWhenItsEntryIsFreedAndReused) {
    const std::uint32_t now = world.Now();
    const std::string oldFile = MakeFile("old.txt");
    const std::string newFile = MakeFile("new.txt");
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageHostFile, now - 10, oldFile.c_str())), 0);
    const std::optional<QueuedMessage> held = queue.FindNextQueuedMessage(kMessageHostFile, nullptr);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->ticket.index, 0);
    EXPECT_EQ(TextOf(held->message.fileToSend), oldFile);

    // While the sender works on it, the user deletes the pending messages and a new one takes entry 0.
    queue.ClearOutQueue();
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageHostFile, now - 5, newFile.c_str())), 0);
    const int changesBefore = listener.changes;

    EXPECT_FALSE(queue.IsQueued(held->ticket));
    EXPECT_FALSE(queue.GetMessageOutQue(held->ticket));
    OutputMessage changed = held->message;
    changed.trackIndex = 77;
    EXPECT_FALSE(queue.UpdateOutMessage(held->ticket, changed));
    EXPECT_TRUE(queue.FinishOutMessage(held->ticket, core::MessageEnd::Sent).IsNotFound());

    // The new message is untouched: still queued as added, its status unsent, its file in place.
    EXPECT_EQ(queue.GetOutMessageCount(), 1);
    const OutputMessage now0 = queue.GetMessageOutQue(0);
    EXPECT_EQ(TextOf(now0.fileToSend), newFile);
    EXPECT_EQ(now0.trackIndex, -1);
    EXPECT_EQ(queue.GetMessageStatus(0).sentTime, 0u);
    EXPECT_TRUE(std::filesystem::exists(newFile));
    EXPECT_EQ(listener.changes, changesBefore);

    // The new message's own ticket works.
    const std::optional<QueuedMessage> fresh = queue.FindNextQueuedMessage(kMessageHostFile, nullptr);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh->ticket, held->ticket);
    EXPECT_TRUE(queue.UpdateOutMessage(fresh->ticket, changed));
    EXPECT_EQ(queue.GetMessageOutQue(fresh->ticket)->trackIndex, 77);
    EXPECT_EQ(queue.GetMessageOutQue(fresh->ticket)->inUse, 1);
    EXPECT_TRUE(world.Traps().empty());
}

TEST_F(OutputQueueTest, FinishStampsTheStatusDeletesTheFileAndFreesTheEntry) {
    struct Case {
        core::MessageEnd end;
        int deleted;  // the status record's byte
        bool fileShared;
    };
    const Case cases[] = {
        {core::MessageEnd::Sent, 0, false}, {core::MessageEnd::GivenUp, 1, false}, {core::MessageEnd::Sent, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "deleted " << c.deleted << " shared " << c.fileShared);
        queue.EmptyOutputQueue();
        const std::string file = MakeFile("report.txt");
        ASSERT_EQ(queue.AddOutMessage(Message(kMessageHostFile, world.Now() - 10, file.c_str())), 0);
        if (c.fileShared) {
            ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtp, world.Now() - 10, file.c_str())), 1);
        }
        const auto held = queue.FindNextQueuedMessage(kMessageHostFile, nullptr);
        ASSERT_TRUE(held);
        world.clock.AdvanceMs(3000);
        const int changesBefore = listener.changes;

        EXPECT_TRUE(queue.FinishOutMessage(held->ticket, c.end).ok());
        EXPECT_EQ(queue.GetMessageOutQue(0).inUse, 0);
        EXPECT_EQ(queue.GetOutMessageCount(), c.fileShared ? 1 : 0);
        const MessageStatusRecord status = queue.GetMessageStatus(c.fileShared ? 1 : 0);
        EXPECT_EQ(status.queueIndex, 0);
        EXPECT_EQ(status.sentTime, world.Now());
        EXPECT_EQ(status.deleted, c.deleted);
        EXPECT_EQ(std::filesystem::exists(file), c.fileShared);
        EXPECT_EQ(listener.changes, changesBefore + 1);
        EXPECT_TRUE(queue.FinishOutMessage(held->ticket, core::MessageEnd::Sent).IsNotFound())
            << "a message is finished once";
    }
    EXPECT_TRUE(world.Traps().empty());
}

TEST_F(OutputQueueTest, AWalkByTicketKeepsItsPlaceWhenAHandledEntryIsReused) {
    const std::uint32_t now = world.Now();
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageHostFile, now - 30, "a")), 0);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageHostFile, now - 20, "b")), 1);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageHostFile, now - 20, "c")), 2);

    const auto first = queue.FindNextQueuedMessage(kMessageHostFile, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(TextOf(first->message.fileToSend), "a");
    ASSERT_TRUE(queue.FinishOutMessage(first->ticket, core::MessageEnd::Sent).ok());
    // A newer message takes the handled entry; the walk goes on after the handled message, in queue order.
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageHostFile, now - 40, "d")), 0);
    const auto second = queue.FindNextQueuedMessage(kMessageHostFile, &*first);
    ASSERT_TRUE(second);
    EXPECT_EQ(TextOf(second->message.fileToSend), "b");
    const auto third = queue.FindNextQueuedMessage(kMessageHostFile, &*second);
    ASSERT_TRUE(third);
    EXPECT_EQ(TextOf(third->message.fileToSend), "c") << "the same second as b, queued after it";
    const auto fourth = queue.FindNextQueuedMessage(kMessageHostFile, &*third);
    ASSERT_TRUE(fourth);
    EXPECT_EQ(TextOf(fourth->message.fileToSend), "d") << "queued last, whatever its time";
    EXPECT_FALSE(queue.FindNextQueuedMessage(kMessageHostFile, &*fourth));
    EXPECT_FALSE(queue.FindNextQueuedMessage(kMessageEmail, nullptr));
}

TEST_F(OutputQueueTest, AWalkInQueueOrderReachesEveryMessageOfTheType) {
    const std::uint32_t now = world.Now();
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtp, now - 20, "b2")), 0);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtp, now - 30, "a")), 1);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageEmail, now - 20, "mail")), 2);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtpMaker, now - 20, "b3")), 3);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtp, now, "this second")), 4);

    std::vector<std::string> order;
    std::optional<QueuedMessage> at = queue.FindNextQueuedMessage(kMessageAnyFtp, nullptr);
    while (at && order.size() <= static_cast<std::size_t>(kOutputQueueSize)) {
        order.push_back(std::string(TextOf(at->message.fileToSend)));
        // The walk goes on after a message that was finished meanwhile, and one that a new message replaced;
        // the new message is queued last.
        if (order.size() == 2) {
            ASSERT_TRUE(queue.FinishOutMessage(at->ticket, core::MessageEnd::Sent).ok());
            ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtp, now - 25, "older, in the freed entry")), 1);
        }
        at = queue.FindQueuedMessageAfter(kMessageAnyFtp, *at);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"b2", "a", "b3", "this second", "older, in the freed entry"}));
    EXPECT_TRUE(world.Traps().empty());
}

// A clock set back (or reset to 2000) makes the creation times of the queued messages lie ahead: the
// senders still take every message, in the order it was queued.
TEST_F(OutputQueueTest, TheSendersTakeTheQueueInOrderWhateverTheClockSays) {
    const std::uint32_t now = world.Now();
    const struct {
        const char* name;
        std::uint32_t first, second;
    } cases[] = {
        {"both made an hour ahead of the clock", now + 3600, now + 3601},
        {"made in 2024, the clock then reset to 1 January 2000", now + 24U * 365 * 86400, now + 24U * 365 * 86400},
        {"the clock went back between the two", now + 600, now - 5},
        {"both made in this very second", now, now},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        queue.EmptyOutputQueue();
        ASSERT_EQ(queue.AddOutMessage(Message(kMessageHostFile, c.first, "first")), 0);
        ASSERT_EQ(queue.AddOutMessage(Message(kMessageHostFile, c.second, "second")), 1);
        EXPECT_EQ(queue.CountDueMessages(kMessageHostFile), 2);
        const auto first = queue.FindNextQueuedMessage(kMessageHostFile, nullptr);
        ASSERT_TRUE(first);
        EXPECT_EQ(TextOf(first->message.fileToSend), "first");
        const auto second = queue.FindNextQueuedMessage(kMessageHostFile, &*first);
        ASSERT_TRUE(second);
        EXPECT_EQ(TextOf(second->message.fileToSend), "second");
        EXPECT_FALSE(queue.FindNextQueuedMessage(kMessageHostFile, &*second));
    }
}

// A message that keeps failing is tried after 1, 2, 4, ... seconds, at most every 5 minutes; the others of
// its type go on meanwhile, and a new message starts without a wait.
TEST_F(OutputQueueTest, AFailingMessageWaitsLongerAfterEveryFailure) {
    const std::uint32_t now = world.Now();
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageEmail, now, "failing")), 0);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageEmail, now, "other")), 1);
    const auto failing = queue.FindNextQueuedMessage(kMessageEmail, nullptr);
    ASSERT_TRUE(failing);

    const std::uint64_t expectedMs[] = {1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000, 300000, 300000};
    for (const std::uint64_t wait : expectedMs) {
        SCOPED_TRACE(wait);
        ASSERT_TRUE(queue.NoteFailedAttempt(failing->ticket, "Waiting: no acknowledgement"));
        const auto next = queue.FindNextQueuedMessage(kMessageEmail, nullptr);
        ASSERT_TRUE(next);
        EXPECT_EQ(TextOf(next->message.fileToSend), "other") << "the failing one waits, the other goes";
        EXPECT_EQ(queue.CountDueMessages(kMessageEmail), 1);
        world.clock.AdvanceMs(wait - 1);
        EXPECT_EQ(queue.CountDueMessages(kMessageEmail), 1) << "a millisecond early";
        world.clock.AdvanceMs(1);
        const auto again = queue.FindNextQueuedMessage(kMessageEmail, nullptr);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->ticket, failing->ticket) << "due again, first in queue order";
    }
    EXPECT_EQ(queue.WaitReason(0), "Waiting: no acknowledgement");
    EXPECT_EQ(queue.WaitReason(1), "");
    // A server-wide reason is shown for every message of the type, without a wait for the other one.
    queue.NoteWaitReason(kMessageEmail, "Waiting: mail server refused the handheld: 535 no");
    EXPECT_EQ(queue.WaitReason(1), "Waiting: mail server refused the handheld: 535 no");
    EXPECT_EQ(queue.CountDueMessages(kMessageEmail), 2);

    // Sent at last: its entry, taken by a new message, starts without failures.
    ASSERT_TRUE(queue.FinishOutMessage(failing->ticket, core::MessageEnd::Sent).ok());
    EXPECT_FALSE(queue.NoteFailedAttempt(failing->ticket, "gone")) << "a finished message has no back-off";
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageEmail, now, "new")), 0);
    EXPECT_EQ(queue.WaitReason(0), "");
    const auto fresh = queue.FindNextQueuedMessage(kMessageEmail, nullptr);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(TextOf(fresh->message.fileToSend), "other");
    const auto added = queue.FindNextQueuedMessage(kMessageEmail, &*fresh);
    ASSERT_TRUE(added);
    EXPECT_EQ(TextOf(added->message.fileToSend), "new");
    ASSERT_TRUE(queue.NoteFailedAttempt(added->ticket, ""));
    world.clock.AdvanceMs(1000);
    EXPECT_EQ(queue.CountDueMessages(kMessageEmail), 2) << "the new message's first wait is one second";
}

TEST_F(OutputQueueTest, FindNextOfType19TakesTheOldestFtpKind) {
    const std::uint32_t now = world.Now();
    // The messages that must not match are the oldest ones, at 100, 95 and 90 seconds. If the type
    // filter let one through it would come up first, ahead of entry 6 at 60 seconds.
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageEmail, now - 100)), 0);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageHostFile, now - 90)), 1);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtp, now - 50)), 2);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtpMaker, now - 40)), 3);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageOemFtp, now - 30)), 4);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtpNoTrack, now - 20)), 5);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtpSite, now - 60)), 6);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageAnyFtp, now - 95)), 7);  // 19 is no FTP kind itself

    // Bounded by the queue size: a search that finds the same entry again ends with a failure, not a hang.
    std::vector<int> order;
    // The size is tested before the search runs, and each hit becomes the starting point of the
    // next search. With five matching messages the loop makes six searches, the last of which
    // returns -1.
    for (int after = -1, i; order.size() <= static_cast<std::size_t>(kOutputQueueSize) &&
                            (i = queue.FindNextMessageout(kMessageAnyFtp, after)) != -1;
         after = i) {
        order.push_back(i);
    }
    EXPECT_EQ(order, (std::vector<int>{6, 2, 3, 4, 5}));
    EXPECT_EQ(queue.FindNextMessageout(kMessageFtpSite, -1), 6) << "an FTP type alone matches only itself";
}

TEST_F(OutputQueueTest, FindNextRefusesBadArgumentsAndAnUnsetClock) {
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtp, world.Now() - 10)), 0);
    struct Case {
        int type;
        int after;
        const char* trap;
    };
    // 200 is the first index past the table, and -2 is the first value below the permitted start
    // value -1. Types 1 and 26 are refused before any search.
    const Case cases[] = {
        {1, -1, "Comm type error - FindNextMessageout"},
        {26, 5, "Comm type error - FindNextMessageout"},
        {kMessageFtp, 200, "Message index error - FindNextMessageout"},
        {kMessageFtp, -2, "Message index error - FindNextMessageout"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(queue.FindNextMessageout(c.type, c.after), -1);
        ASSERT_FALSE(world.Traps().empty());
        EXPECT_EQ(world.Traps().back().text, c.trap);
    }
    // The first two cases produced the first two traps. A type trap carries the type as its first
    // number and the starting index as its second, so 26 and 5 come back in that order.
    EXPECT_EQ(world.Traps()[0].index1, 1);
    EXPECT_EQ(world.Traps()[1].index1, 26);
    EXPECT_EQ(world.Traps()[1].index2, 5);

    world.clock.Set(platform::LocalTime{1899, 12, 31, 12, 0, 0});
    EXPECT_EQ(queue.FindNextMessageout(kMessageFtp, -1), -1) << "no time is before a clock that reads 0";
}

// Starting with -1 must mean no lower bound at all. If it were treated as time 0 under the strict
// comparison, a message stamped 0 would stay in the queue and never be found.
TEST_F(OutputQueueTest, MessageStampedWhileTheClockWasUnsetIsStillFound) {
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageHostFile, 0)), 0);
    EXPECT_EQ(queue.FindNextMessageout(kMessageHostFile, -1), 0);
}

TEST_F(OutputQueueTest, RemoveFreesTheEntryAndRefusesBadOnes) {
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageEmail, 100)), 0);
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageEmail, 100)), 1);

    queue.RemoveOutMessage(0);
    EXPECT_EQ(queue.GetOutMessageCount(), 1);
    EXPECT_EQ(queue.GetMessageOutQue(0).inUse, 0);
    // Two adds and one removal have happened by now, and the expected count is 1.
    EXPECT_EQ(listener.changes, 1);

    struct Case {
        int index;
        const char* trap;
    };
    // Entry 0 was freed a moment ago and entry 7 was never used; both give the same trap. 200 and
    // -1 lie outside the table and are caught by the range check instead.
    const Case cases[] = {
        {0, "Removing unused record - RemoveOutMessage"},
        {7, "Removing unused record - RemoveOutMessage"},
        {200, "Message index error - RemoveOutMessage"},
        {-1, "Message index error - RemoveOutMessage"},
    };
    for (const Case& c : cases) {
        queue.RemoveOutMessage(c.index);
        ASSERT_FALSE(world.Traps().empty());
        EXPECT_EQ(world.Traps().back().text, c.trap);
        EXPECT_EQ(world.Traps().back().index1, c.index);
    }
    EXPECT_EQ(queue.GetOutMessageCount(), 1) << "a refused remove changes nothing";
    EXPECT_EQ(listener.changes, 1);
}

// The caller still receives a usable message, that of entry 0, so the trap is the only sign that
// the index was wrong.
TEST_F(OutputQueueTest, GetWithABadIndexGivesEntryZero) {
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageEmail, 100, "first.txt")), 0);
    for (int index : {200, -1}) {
        EXPECT_EQ(TextOf(queue.GetMessageOutQue(index).fileToSend), "first.txt");
        ASSERT_FALSE(world.Traps().empty());
        EXPECT_EQ(world.Traps().back().text, "Message index error - GetMessageOutQue");
        EXPECT_EQ(world.Traps().back().index1, index);
    }
}

TEST_F(OutputQueueTest, ClearOutQueueMarksEveryPendingMessageDeletedAndKeepsTheFiles) {
    const std::string files[] = {MakeFile("KVT T1.txt"), MakeFile("KVT T2.txt"), MakeFile("KVT T3.txt")};
    for (const std::string& file : files) ASSERT_GE(queue.AddOutMessage(Message(kMessageEmail, 100, file.c_str())), 0);
    queue.RemoveOutMessage(1);  // the second one was already sent
    // The removal freed entry 1, and this message takes it over. Two status records now carry
    // queue index 1, and the clear must stamp only the newer one.
    ASSERT_GE(queue.AddOutMessage(Message(kMessageFtp, 100, files[1].c_str())), 0);
    // A full minute passes, so the time stamped by the clear can be told from the time of the
    // adds.
    world.clock.AdvanceMs(60'000);
    const int changesBefore = listener.changes;

    queue.ClearOutQueue();

    EXPECT_EQ(queue.GetOutMessageCount(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(queue.GetMessageOutQue(i).inUse, 0);
    EXPECT_EQ(queue.FindNextMessageout(kMessageEmail, -1), -1);
    // Status records, newest first: the FTP message (entry 1), T3 (entry 2), the sent T2 (entry 1), T1 (entry 0).
    for (int i : {0, 1, 3}) {
        const MessageStatusRecord r = queue.GetMessageStatus(i);
        EXPECT_EQ(r.deleted, 1) << i;
        EXPECT_EQ(r.sentTime, world.Now()) << i;
    }
    EXPECT_EQ(queue.GetMessageStatus(2).deleted, 0) << "the sent message's old record is not the pending one";
    EXPECT_EQ(queue.GetMessageStatus(2).sentTime, 0u);
    // This is where a clear differs from finishing a message by ticket, which deletes a file that
    // no other message names.
    for (const std::string& file : files) EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_GT(listener.changes, changesBefore);
    EXPECT_TRUE(world.Traps().empty());
}

// Before deleting, the queue looks through the other entries in use for the same name, both as the
// file to send and as the source file. Names left in a removed entry no longer protect anything.
TEST_F(OutputQueueTest, DeleteOldMessageFileKeepsAFileAnotherMessageNames) {
    struct Case {
        const char* label;
        bool otherNamesItAsFile;
        bool otherNamesItAsSource;
        bool otherRemoved;
        bool fileDeleted;
    };
    const Case cases[] = {
        {"no other message", false, false, false, true},
        {"other message sends it", true, false, false, false},
        {"other message's source file", false, true, false, false},
        {"other message already removed", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        queue.EmptyOutputQueue();
        const std::string file = MakeFile("T5 report.txt");
        ASSERT_EQ(queue.AddOutMessage(Message(kMessageEmail, 100, file.c_str())), 0);
        // The second message starts with a name of its own, so in the first case both entries are
        // in use but nothing links them.
        OutputMessage other = Message(kMessageFtp, 100, "FTP T5 report.txt");
        if (c.otherNamesItAsFile) SetText(other.fileToSend, file.c_str());
        if (c.otherNamesItAsSource) SetText(other.sourceFileName, file.c_str());
        ASSERT_EQ(queue.AddOutMessage(other), 1);
        if (c.otherRemoved) queue.RemoveOutMessage(1);

        queue.DeleteOldMessageFile(0);

        EXPECT_EQ(!std::filesystem::exists(file), c.fileDeleted);
        EXPECT_EQ(queue.GetMessageOutQue(0).inUse, 1) << "the entry stays queued";
    }
    EXPECT_TRUE(world.Traps().empty());
}

TEST_F(OutputQueueTest, DeleteOldMessageFileNeverResolvesABareName) {
    // The same bare name in the data folder (a report the housekeeping removes later, or the tag data log)
    // and in the working directory (a user's file): neither is touched.
    testsupport::TempFolder work;
    const auto previous = std::filesystem::current_path();
    // A bare name handed straight to the file system would resolve against the working directory,
    // so a file of that name is placed there, and another in the data folder. The test can then
    // see which one, if either, was touched.
    std::filesystem::current_path(work.Path());
    std::ofstream(work.File("tag data.txt")) << "user file";
    MakeFile("tag data.txt");

    ASSERT_EQ(queue.AddOutMessage(Message(kMessageFtp, 100, "tag data.txt")), 0);
    queue.DeleteOldMessageFile(0);
    // The working directory belongs to the whole process, so it is put back before the checks and
    // before the temporary folder goes out of scope.
    std::filesystem::current_path(previous);

    EXPECT_TRUE(std::filesystem::exists(work.File("tag data.txt")));
    EXPECT_TRUE(std::filesystem::exists(world.dir.File("tag data.txt")));
    EXPECT_TRUE(world.Traps().empty());
}

TEST_F(OutputQueueTest, DeleteOldMessageFileRefusesBadEntriesAndNeverAFolder) {
    const std::string folder = world.dir.File("reports");
    std::filesystem::create_directory(folder);
    // The folder is empty on purpose: a standard remove call also deletes an empty directory, so a
    // plain call without a check on the file type would take it away.
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageOemFtp, 100, folder.c_str())), 0);
    queue.DeleteOldMessageFile(0);
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    struct Case {
        int index;
        const char* trap;
    };
    const Case cases[] = {
        {1, "Message que entry not used - DeleteOldMessageFile"},
        {200, "Message out index error - DeleteOldMessageFile"},
        {-3, "Message out index error - DeleteOldMessageFile"},
    };
    for (const Case& c : cases) {
        queue.DeleteOldMessageFile(c.index);
        ASSERT_FALSE(world.Traps().empty());
        EXPECT_EQ(world.Traps().back().text, c.trap);
        EXPECT_EQ(world.Traps().back().index1, c.index);
        EXPECT_EQ(world.Traps().back().trace, "\"DeleteOldMessageFile\",") << "the trap names the operation";
    }
    // Covers the call that did nothing to the folder as well as the three refusals, so an early
    // return has to take its name off the trace too.
    EXPECT_TRUE(world.diagnostics.RecentFunctions().empty()) << "every exit leaves the trace";
}

// Housekeeping asks with both a bare name and a full path because queued messages store either
// form. The three messages put a bare name in fileToSend, a full path in sourceFileName and a bare
// name in sourceFileName.
TEST_F(OutputQueueTest, HousekeepingSeesTheFilesOfQueuedMessages) {
    const std::string body = world.folder.PathOf("BODY T1.txt");
    OutputMessage email = Message(kMessageEmail, 100, "KVT T1.txt");
    SetText(email.bodyFile, body.c_str());
    ASSERT_EQ(queue.AddOutMessage(email), 0);
    OutputMessage ftp = Message(kMessageFtp, 100, "FTP aei.txt");
    SetText(ftp.sourceFileName, world.folder.PathOf("aei.txt").c_str());
    ASSERT_EQ(queue.AddOutMessage(ftp), 1);
    OutputMessage tag = Message(kMessageBluetoothTag, 100, "");
    SetText(tag.sourceFileName, "BTTAG 7.txt");
    ASSERT_EQ(queue.AddOutMessage(tag), 2);

    struct Case {
        const char* name;
        bool inUse;
    };
    // The body file is reported as unused here although the email refers to it, since body files
    // are tracked by a separate query, IsBodyFileInUse.
    const Case cases[] = {{"KVT T1.txt", true},  {"FTP aei.txt", true}, {"aei.txt", true},
                          {"BTTAG 7.txt", true}, {"KVT T2.txt", false}, {"BODY T1.txt", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(queue.IsMessageFileInUse(c.name, world.folder.PathOf(c.name)), c.inUse) << c.name;
    }
    // The tag message has an empty fileToSend, so comparing the texts alone would report a match
    // for an empty name.
    EXPECT_FALSE(queue.IsMessageFileInUse("", "")) << "an empty fileToSend names no file";
    EXPECT_TRUE(queue.IsBodyFileInUse(body));
    EXPECT_FALSE(queue.IsBodyFileInUse(""));

    queue.RemoveOutMessage(0);
    EXPECT_FALSE(queue.IsMessageFileInUse("KVT T1.txt", world.folder.PathOf("KVT T1.txt")));
    EXPECT_FALSE(queue.IsBodyFileInUse(body));
}

TEST_F(OutputQueueTest, EmptyOutputQueueResetsBothTables) {
    for (int i = 0; i < 5; ++i) ASSERT_GE(queue.AddOutMessage(Message(kMessageEmail, 100)), 0);
    queue.EmptyOutputQueue();
    EXPECT_EQ(queue.GetOutMessageCount(), 0);
    // Entry 3 was filled before the reset, so these values show that a used entry is really
    // cleared. The two numbers go back to -1 rather than 0, because 0 is a valid track index.
    const OutputMessage entry = queue.GetMessageOutQue(3);
    EXPECT_EQ(entry.inUse, 0);
    EXPECT_EQ(entry.trackIndex, -1);
    EXPECT_EQ(entry.messageNumber, -1);
    EXPECT_EQ(entry.fileToSend[0], '\0');
    const MessageStatusRecord record = queue.GetMessageStatus(0);
    EXPECT_EQ(record.inUse, 0);
    EXPECT_EQ(record.trackIndex, -1);
    EXPECT_EQ(record.fileToSend[0], '\0');
    EXPECT_EQ(queue.AddOutMessage(Message(kMessageEmail, 100)), 0);
}

// A Data Trap box is answered on the user-interface thread, which may be using the queue meanwhile, so a
// trap must be raised with the queue unlocked. The logs read their settings while raising it: these read
// the queue there.
class QueueReadingSettings final : public LogSettingsSource {
  public:
    LogSettings GetLogSettings() const override {
        // The pointer is still null when the diagnostics get this source, because the queue is
        // built afterwards, so a read in that interval must do nothing.
        if (queue) countSeen = queue->GetOutMessageCount();
        return LogSettings{};
    }
    const OutputQueue* queue = nullptr;
    // Mutable because the settings are read through a const method. -1 can't be a real count, so
    // it shows that the settings were not read at all.
    mutable int countSeen = -1;
};

TEST(OutputQueueTraps, DataTrapIsRaisedWithTheQueueUnlocked) {
    QueueWorld world;
    QueueReadingSettings settings;
    world.diagnostics.SetSettingsSource(&settings);
    OutputQueue queue(world.diagnostics, world.clock);
    settings.queue = &queue;
    ASSERT_EQ(queue.AddOutMessage(Message(kMessageEmail, 100)), 0);

    const std::function<void()> faults[] = {
        [&] { queue.RemoveOutMessage(3); },
        [&] { queue.DeleteOldMessageFile(250); },
        [&] { queue.UpdateMessageStatusTimeSent(-1, core::MessageEnd::Sent); },
        [&] { (void)queue.GetMessageOutQue(300); },
        [&] { (void)queue.GetMessageStatus(300); },
        [&] { (void)queue.FindNextMessageout(99, -1); },
    };
    for (const auto& fault : faults) {
        settings.countSeen = -1;
        fault();
        EXPECT_EQ(settings.countSeen, 1);
    }
    EXPECT_EQ(world.Traps().size(), 6u);
}

// The result is empty when the name is not a plain file name, so a name stored in a message can't
// lead out of the data folder.
TEST(MessageFilePath, JoinsOnlyPlainNamesToTheDataFolder) {
    const platform::DataFolder folder("/var/lib/aei");
    struct Case {
        const char* name;
        bool joined;
    };
    // Spaces and single dots are accepted. An empty name, a separator, an absolute path or two
    // dots in a row are refused, and the last rule also turns down "a..b", although it has no
    // separator.
    const Case cases[] = {
        {"KVT T12.txt", true},   {"FTP aei01002.txt", true}, {"", false},     {"..", false}, {"../option.ads", false},
        {"sub/file.txt", false}, {"/etc/passwd", false},     {"a..b", false},
    };
    for (const Case& c : cases) {
        const auto path = MessageFilePath(folder, c.name);
        EXPECT_EQ(path.has_value(), c.joined) << c.name;
        if (path) {
            EXPECT_EQ(*path, folder.PathOf(c.name));
        }
    }
}

}  // namespace
}  // namespace core
