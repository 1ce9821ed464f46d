// Many threads on the queues at once, as the program runs them: producers on the user-interface side, one
// sender per message kind on its worker thread, the status screen reading. Meant to be run under
// ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/queues/line_queues.h"
#include "core/queues/output_queue.h"
#include "tests/core/queues/queue_test_support.h"

namespace core {
namespace {

using queuetest::QueueWorld;

constexpr int kPerProducer = 3000;

struct Producer {
    int type;
    int id;
};

// Which sender handles a type: senders search by their own type, the FTP sender by 19.
int SenderTypeOf(int type) { return IsFtpMessageType(type) ? kMessageAnyFtp : type; }

TEST(OutputQueueStress, NoMessageIsLostOrHandedOutTwice) {
    QueueWorld world;
    OutputQueue queue(world.diagnostics, world.clock);
    const Producer producers[] = {{kMessageEmail, 0},  {kMessageFtp, 1},      {kMessageFtpSite, 2},
                                  {kMessageOemFtp, 3}, {kMessageHostFile, 4}, {kMessageNetworkTag, 5}};
    const int senderTypes[] = {kMessageEmail, kMessageAnyFtp, kMessageHostFile, kMessageNetworkTag};
    constexpr int kProducers = sizeof producers / sizeof producers[0];
    const std::uint32_t now = world.Now();

    // seen[producer][sequence]: how often a sender handed the message out.
    std::vector<std::vector<std::atomic<int>>> seen(kProducers);
    for (auto& row : seen) row = std::vector<std::atomic<int>>(kPerProducer);
    std::atomic<int> handled{0};
    std::atomic<int> wrongType{0};
    std::atomic<int> torn{0};
    std::atomic<bool> producing{true};
    constexpr int kTotal = kProducers * kPerProducer;

    std::vector<std::thread> threads;
    for (const Producer& p : producers) {
        threads.emplace_back([&, p] {
            for (int seq = 0; seq < kPerProducer; ++seq) {
                char name[64];
                std::snprintf(name, sizeof name, "P%d %d.txt", p.id, seq);
                OutputMessage m = queuetest::Message(p.type, now - 1000 + static_cast<std::uint32_t>(seq % 37), name);
                m.trackIndex = p.id * kPerProducer + seq;
                while (!queue.AddOutMessage(m)) std::this_thread::yield();  // full: try again
            }
        });
    }
    for (int type : senderTypes) {
        threads.emplace_back([&, type] {
            while (handled.load() < kTotal) {
                // One pass of a sender, oldest first, each search after the message just handled.
                for (std::optional<QueuedMessage> q = queue.FindNextQueuedMessage(type, nullptr); q;
                     q = queue.FindNextQueuedMessage(type, &*q)) {
                    const OutputMessage& m = q->message;
                    if (m.inUse != 1 || SenderTypeOf(m.messageType) != type) ++wrongType;
                    const int producer = m.trackIndex / kPerProducer;
                    const int seq = m.trackIndex % kPerProducer;
                    char name[64];
                    std::snprintf(name, sizeof name, "P%d %d.txt", producer, seq);
                    if (m.trackIndex < 0 || producer >= kProducers || TextOf(m.fileToSend) != name ||
                        TextOf(m.sourceFileName) != name || producers[producer].type != m.messageType) {
                        ++torn;
                    } else {
                        ++seen[static_cast<std::size_t>(producer)][static_cast<std::size_t>(seq)];
                    }
                    if (!queue.FinishOutMessage(q->ticket, core::MessageEnd::Sent).ok())
                        ++torn;  // only this sender finishes its type
                    ++handled;
                }
                std::this_thread::yield();
            }
        });
    }
    std::atomic<int> screenReads{0};
    threads.emplace_back([&] {
        // The status screen and the count on the main window, while everything moves.
        while (producing.load() || handled.load() < kTotal) {
            const int count = queue.GetOutMessageCount();
            if (count < 0 || count > kOutputQueueSize) ++torn;
            const MessageStatusRecord r = queue.GetMessageStatus(screenReads.load() % kMessageStatusSize);
            if (r.inUse == 1 && (r.queueIndex < 0 || r.queueIndex >= kOutputQueueSize)) ++torn;
            ++screenReads;
        }
    });
    for (int i = 0; i < kProducers; ++i) threads[static_cast<std::size_t>(i)].join();
    producing = false;
    for (std::size_t i = kProducers; i < threads.size(); ++i) threads[i].join();

    EXPECT_EQ(handled.load(), kTotal);
    EXPECT_EQ(wrongType.load(), 0) << "a sender got an entry of another kind";
    EXPECT_EQ(torn.load(), 0) << "a copy mixed two messages";
    int lost = 0;
    int twice = 0;
    for (const auto& row : seen) {
        for (const auto& n : row) {
            lost += n.load() == 0;
            twice += n.load() > 1;
        }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(queue.GetOutMessageCount(), 0);
    for (int i = 0; i < kOutputQueueSize; ++i) ASSERT_EQ(queue.GetMessageOutQue(i).inUse, 0) << i;

    // A message that waited while 200 newer ones came and went has lost its status record: that trap is
    // expected here; any other trap (a removed free entry, a bad index) is a fault.
    for (const queuetest::Trap& trap : world.Traps()) {
        EXPECT_EQ(trap.text, "Cannot find message status record to update sent time - UpdateMessageStatusTimeSent");
    }
    // The records still in the table belong to handled messages, so every one of them is marked sent.
    for (int i = 0; i < kMessageStatusSize; ++i) {
        const MessageStatusRecord r = queue.GetMessageStatus(i);
        ASSERT_EQ(r.inUse, 1) << i;
        EXPECT_NE(r.sentTime, 0u) << i;
        EXPECT_EQ(r.deleted, 0) << i;
    }
}

TEST(ReceiveQueueStress, ReaderThreadAddsWhileTheTimerTakesOldestFirst) {
    QueueWorld world;
    VehicleReaderLineQueue lines(world.diagnostics);
    constexpr int kLines = 20000;
    std::thread reader([&] {
        for (int n = 0; n < kLines; ++n) {
            ReceiveQueueEntry entry{};
            entry.readTime = static_cast<std::uint32_t>(n);
            std::snprintf(reinterpret_cast<char*>(entry.data), sizeof entry.data, "LINE,%d\r\n", n);
            while (!lines.AddVehicleReaderLine(entry)) std::this_thread::yield();  // full: the reader waits
        }
    });
    std::vector<int> taken;
    taken.reserve(kLines);
    int mismatched = 0;
    while (static_cast<int>(taken.size()) < kLines) {
        const int i = lines.FindNextVehicleReaderLine();
        if (i == -1) {
            std::this_thread::yield();
            continue;
        }
        const ReceiveQueueEntry entry = lines.GetVehicleReaderLine(i);
        const int n = static_cast<int>(entry.readTime);
        if (DataText(entry) != "LINE," + std::to_string(n) + "\r\n" || entry.inUse != 1) ++mismatched;
        taken.push_back(n);
        lines.RemoveVehicleReaderLine(i);
    }
    reader.join();

    EXPECT_EQ(mismatched, 0);
    EXPECT_EQ(lines.CountVehicleReaderLines(), 0);
    // The reader adds in time order, so taking the oldest waiting line each time yields every line once, in
    // order.
    int outOfOrder = 0;
    for (int n = 0; n < kLines; ++n) outOfOrder += taken[static_cast<std::size_t>(n)] != n;
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_TRUE(world.Traps().empty());
}

}  // namespace
}  // namespace core
