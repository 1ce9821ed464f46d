#include "tags/raw_read_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/logs/diagnostics.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"

namespace tags {
namespace {

// The marker goes in the first data byte, so a test can tell which read came out even when times
// are equal.
RawTagRead MakeRead(std::uint32_t readTime, std::uint8_t marker) {
    RawTagRead read{};
    read.inUse = 1;
    read.source = 12;
    read.encoding = 4;
    read.readTime = readTime;
    read.data[0] = marker;
    read.length = 20;
    return read;
}

class RawReadQueueTest : public ::testing::Test {
  protected:
    testsupport::TempFolder temp;
    platform::DataFolder folder{temp.Path()};
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    core::Diagnostics diagnostics{folder, clock, shell};
    RawReadQueue queue{diagnostics};

    std::string MaintLog() const { return temp.Read("maint log.txt"); }

    // Fills slots 0..n-1 in order.
    void AddInOrder(const std::vector<std::uint32_t>& times) {
        for (std::size_t i = 0; i < times.size(); ++i) {
            // The queue must be empty at the start: the lowest free slot is used first, so read i
            // lands in slot i and its marker equals its slot number.
            ASSERT_EQ(queue.AddMessageRFComm(MakeRead(times[i], static_cast<std::uint8_t>(i))), static_cast<int>(i));
        }
    }

    // Takes the reads in the order the intake would and returns their markers.
    std::vector<int> Drain() {
        std::vector<int> order;
        for (int slot = queue.FindNextMessageRFComm(); slot != -1; slot = queue.FindNextMessageRFComm()) {
            order.push_back(queue.GetMessageQueRFComm(slot).data[0]);
            queue.RemoveMessageRFComm(slot);
            // Ends the loop if a removal fails to free its slot, which would otherwise give the
            // same read forever.
            if (order.size() > kRawReadSlots) break;
        }
        return order;
    }
};

TEST_F(RawReadQueueTest, EmptyQueueHasNoNextRead) {
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.FindNextMessageRFComm(), -1);
}

TEST_F(RawReadQueueTest, AddCopiesTheWholeRecordAndMarksItInUse) {
    RawTagRead read = MakeRead(1742547903u, 7);
    read.inUse = 0;  // the queue marks the slot itself
    for (int i = 0; i < kRawReadDataSize; ++i) read.data[i] = static_cast<std::uint8_t>(i + 1);
    read.length = 151;

    ASSERT_EQ(queue.AddMessageRFComm(read), 0);
    const RawTagRead copy = queue.GetMessageQueRFComm(0);
    EXPECT_EQ(copy.inUse, 1);
    EXPECT_EQ(copy.source, 12);
    EXPECT_EQ(copy.encoding, 4);
    EXPECT_EQ(copy.readTime, 1742547903u);
    EXPECT_EQ(copy.length, 151);
    EXPECT_EQ(std::memcmp(copy.data, read.data, kRawReadDataSize), 0);
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_FALSE(queue.Empty());
}

struct OrderCase {
    const char* name;
    std::vector<std::uint32_t> times;  // readTime of slots 0, 1, ...
    std::vector<int> keep;             // slots left occupied (all when empty)
    std::vector<int> expected;         // slot order in which the reads come out
};

TEST_F(RawReadQueueTest, OldestReadComesFirstAndTheLowerSlotWinsATie) {
    // In the mixed case the times sort as 5, 10, 10, 20, 30, which gives slots 4, 1, 3, 2, 0, with
    // the two tens in slot order. In the unsigned case a signed comparison would take 0x80000000
    // as the most negative time and put slot 0 first.
    const OrderCase cases[] = {
        {"equal times in slots 7 and 3", {900, 900, 900, 500, 900, 900, 900, 500}, {3, 7}, {3, 7}},
        {"older time in a higher slot", {200, 100}, {}, {1, 0}},
        {"mixed", {30, 10, 20, 10, 5}, {}, {4, 1, 3, 2, 0}},
        {"times compared unsigned", {0x80000000u, 0x7fffffffu, 0xffffffffu, 0u}, {}, {3, 1, 0, 2}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        AddInOrder(c.times);
        if (!c.keep.empty()) {
            for (int slot = 0; slot < static_cast<int>(c.times.size()); ++slot) {
                if (std::find(c.keep.begin(), c.keep.end(), slot) == c.keep.end()) queue.RemoveMessageRFComm(slot);
            }
        }
        // Draining also empties the queue for the next case, whose reads must start again at slot
        // 0.
        EXPECT_EQ(Drain(), c.expected);
        EXPECT_TRUE(queue.Empty());
    }
    EXPECT_EQ(MaintLog(), "") << "no Data Trap on the regular path";
}

TEST_F(RawReadQueueTest, AFreedSlotIsReusedLowestFirst) {
    AddInOrder({10, 20, 30, 40});
    // Slots are freed in the order 2, 1 but reused as 1, 2, so the order of release does not
    // matter. Slot 4 is then the lowest free one, and the count is 4 - 2 + 3 = 5.
    queue.RemoveMessageRFComm(2);
    queue.RemoveMessageRFComm(1);
    EXPECT_EQ(queue.AddMessageRFComm(MakeRead(50, 9)), 1);
    EXPECT_EQ(queue.AddMessageRFComm(MakeRead(60, 9)), 2);
    EXPECT_EQ(queue.AddMessageRFComm(MakeRead(70, 9)), 4);
    EXPECT_EQ(queue.Count(), 5);
}

TEST_F(RawReadQueueTest, TheHundredAndFirstReadIsLost) {
    for (int i = 0; i < kRawReadSlots; ++i) {
        ASSERT_EQ(queue.AddMessageRFComm(MakeRead(1000 + i, static_cast<std::uint8_t>(i))), i);
    }
    EXPECT_EQ(queue.AddMessageRFComm(MakeRead(1, 255)), std::nullopt);
    EXPECT_EQ(queue.Count(), kRawReadSlots);

    const std::vector<int> order = Drain();
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kRawReadSlots));
    for (int i = 0; i < kRawReadSlots; ++i) EXPECT_EQ(order[i], i);
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.AddMessageRFComm(MakeRead(1, 1)), 0) << "room again once drained";
}

struct BadIndexCase {
    const char* name;
    bool get;  // GetMessageQueRFComm, otherwise RemoveMessageRFComm
    int index;
    const char* trap;
};

TEST_F(RawReadQueueTest, BadIndexesAndFreeSlotsRaiseADataTrapAndChangeNothing) {
    AddInOrder({100, 200});  // slot 0 marker 0, slot 1 marker 1
    const BadIndexCase cases[] = {
        {"get past the end", true, 100,
         "\"Message index error - GetMessageQueRFComm\" index 1 = \"100\" index 2 = \"0\""},
        {"get negative", true, -1, "\"Message index error - GetMessageQueRFComm\" index 1 = \"-1\" index 2 = \"0\""},
        {"remove past the end", false, 250,
         "\"Message index error - RemoveMessageRFComm\" index 1 = \"250\" index 2 = \"0\""},
        {"remove negative", false, -5,
         "\"Message index error - RemoveMessageRFComm\" index 1 = \"-5\" index 2 = \"0\""},
        {"remove a free slot", false, 2,
         "\"Removing unused record - RemoveMessageRFComm\" index 1 = \"2\" index 2 = \"0\""},
    };
    for (const BadIndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a log, so the single line counted below is its own. Removing a
        // file that does not exist is not an error.
        std::filesystem::remove(temp.File("maint log.txt"));
        if (c.get) {
            const RawTagRead copy = queue.GetMessageQueRFComm(c.index);
            EXPECT_EQ(copy.readTime, 100u) << "a bad index gives slot 0";
            EXPECT_EQ(copy.data[0], 0);
        } else {
            queue.RemoveMessageRFComm(c.index);
        }
        const std::string log = MaintLog();
        EXPECT_NE(log.find(std::string("Data Trap: ") + c.trap), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(queue.Count(), 2);
        EXPECT_EQ(queue.GetMessageQueRFComm(1).inUse, 1);
    }
    EXPECT_EQ(Drain(), (std::vector<int>{0, 1}));
}

TEST_F(RawReadQueueTest, RemovingTwiceCountsOnce) {
    AddInOrder({5, 6});
    queue.RemoveMessageRFComm(0);
    queue.RemoveMessageRFComm(0);
    // The second removal finds slot 0 already free; counting down again would give 0 while slot 1
    // still holds a read.
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_EQ(queue.FindNextMessageRFComm(), 1);
    EXPECT_NE(MaintLog().find("Removing unused record - RemoveMessageRFComm"), std::string::npos);
}

// The reader thread adds while this thread takes the reads out; every accepted read comes out exactly once,
// whole, and a refused read never comes out.
TEST_F(RawReadQueueTest, ReaderThreadAndMainThreadShareTheQueue) {
    constexpr int kReads = 20000;
    std::vector<char> accepted(kReads, 0);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (int i = 0; i < kReads; ++i) {
            RawTagRead read = MakeRead(static_cast<std::uint32_t>(i), 0);
            std::memcpy(read.data, &i, sizeof i);
            for (int b = sizeof i; b < kRawReadDataSize; ++b) read.data[b] = static_cast<std::uint8_t>(i + b);
            read.length = i;
            accepted[i] = queue.AddMessageRFComm(read).has_value() ? 1 : 0;
            if (i % 64 == 0) std::this_thread::yield();
        }
        done.store(true);
    });

    std::vector<int> seen(kReads, 0);
    int taken = 0;
    while (!done.load() || !queue.Empty()) {
        const int slot = queue.FindNextMessageRFComm();
        if (slot == -1) {
            std::this_thread::yield();
            continue;
        }
        const RawTagRead read = queue.GetMessageQueRFComm(slot);
        int id = -1;
        std::memcpy(&id, read.data, sizeof id);
        ASSERT_GE(id, 0);
        ASSERT_LT(id, kReads);
        ASSERT_EQ(read.length, id) << "a slot is seen only once fully written";
        ASSERT_EQ(read.readTime, static_cast<std::uint32_t>(id));
        ASSERT_EQ(read.data[kRawReadDataSize - 1], static_cast<std::uint8_t>(id + kRawReadDataSize - 1));
        ++seen[id];
        ++taken;
        queue.RemoveMessageRFComm(slot);
    }
    reader.join();

    int acceptedCount = 0;
    for (int i = 0; i < kReads; ++i) {
        acceptedCount += accepted[i];
        ASSERT_EQ(seen[i], accepted[i]) << "read " << i;
    }
    EXPECT_EQ(taken, acceptedCount);
    EXPECT_EQ(MaintLog(), "");
}

}  // namespace
}  // namespace tags
