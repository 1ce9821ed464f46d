#include "core/queues/receive_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/queues/line_queues.h"
#include "tests/core/queues/queue_test_support.h"

namespace core {
namespace {

using queuetest::QueueWorld;

ReceiveQueueEntry Line(std::uint32_t readTime, const char* text = "ACK,0001\r\n") {
    ReceiveQueueEntry entry{};
    entry.inUse = 0;  // the queue marks it itself
    entry.source = 25;
    entry.encoding = 6;
    entry.readTime = readTime;
    // The entry starts zeroed and the copy leaves out the last byte of data, so the text stays
    // zero-terminated.
    std::strncpy(reinterpret_cast<char*>(entry.data), text, sizeof entry.data - 1);
    // The length comes from the text and not from the copied bytes, so the text must fit in data
    // for the two to agree.
    entry.length = static_cast<std::int32_t>(std::strlen(text));
    return entry;
}

const ReceiveQueueTexts kTexts{"get index", "remove index", "remove unused"};

TEST(ReceiveQueue, AddTakesTheLowestFreeSlotAndRefusesThe101st) {
    QueueWorld world;
    ReceiveQueue<> queue(world.diagnostics, kTexts);
    for (int i = 0; i < kReceiveQueueSize; ++i) ASSERT_EQ(queue.Add(Line(1000 + i)), i);
    EXPECT_EQ(queue.Add(Line(5000)), std::nullopt);
    EXPECT_EQ(queue.Count(), 100);

    queue.Remove(42);
    ASSERT_EQ(queue.Add(Line(7, "READ,1\r\n")), 42);
    const ReceiveQueueEntry copy = queue.Get(42);
    EXPECT_EQ(copy.inUse, 1);
    EXPECT_EQ(copy.source, 25);
    EXPECT_EQ(DataText(copy), "READ,1\r\n");

    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.FindNext(), -1);
    EXPECT_EQ(queue.Add(Line(1)), 0);
    EXPECT_TRUE(world.Traps().empty());
}

TEST(ReceiveQueue, FindNextTakesTheOldestAndTheLowerSlotOnTies) {
    QueueWorld world;
    ReceiveQueue<> queue(world.diagnostics, kTexts);
    EXPECT_EQ(queue.FindNext(), -1);
    // Sorted by time, the slots are 3 and 7 (300), 1 (400), 0 (500), 6 (600), 5 (700), 4 (800) and
    // 2 (900).
    const std::uint32_t times[] = {500, 400, 900, 300, 800, 700, 600, 300};  // slots 3 and 7 tie
    for (std::uint32_t t : times) ASSERT_GE(queue.Add(Line(t)), 0);

    std::string order;
    for (int i; (i = queue.FindNext()) != -1;) {
        order += std::to_string(i) + " ";
        // The loop ends when FindNext gives -1, so the slot just found must be freed before the
        // next look.
        queue.Remove(i);
    }
    EXPECT_EQ(order, "3 7 1 0 6 5 4 2 ");
}

TEST(ReceiveQueue, DataTextStopsAtTheFieldEnd) {
    ReceiveQueueEntry entry{};
    std::memset(entry.data, 'x', sizeof entry.data);  // no terminating zero
    EXPECT_EQ(DataText(entry).size(), sizeof entry.data);
}

// The two line queues: each accessor reports its own texts, and a bad call changes nothing.
TEST(LineQueues, BadIndexesAreDataTrapsWithTheQueuesOwnTexts) {
    QueueWorld world;
    BluetoothReceiveQueue bluetooth(world.diagnostics);
    VehicleReaderLineQueue vehicle(world.diagnostics);
    struct Case {
        const char* label;
        std::function<int(const ReceiveQueueEntry&)> add;
        std::function<ReceiveQueueEntry(int)> get;
        std::function<void(int)> remove;
        std::function<int()> count;
        const char* getText;
        const char* removeIndexText;
        const char* removeUnusedText;
    };
    const Case cases[] = {
        {"Bluetooth", [&](const ReceiveQueueEntry& e) { return bluetooth.AddMessageBTComm(e).value_or(-1); },
         [&](int i) { return bluetooth.GetMessageQueBTComm(i); }, [&](int i) { bluetooth.RemoveMessageBTComm(i); },
         [&] { return bluetooth.CountMessagesBTComm(); }, "Message index error - GetMessageQueBTComm",
         "Message index error - RemoveMessageBTComm", "Removing unused record - RemoveMessageBTComm"},
        {"vehicle reader", [&](const ReceiveQueueEntry& e) { return vehicle.AddVehicleReaderLine(e).value_or(-1); },
         [&](int i) { return vehicle.GetVehicleReaderLine(i); }, [&](int i) { vehicle.RemoveVehicleReaderLine(i); },
         [&] { return vehicle.CountVehicleReaderLines(); }, "Message index error - GetMessageQueBTTessaroComm",
         "Message index error - RemoveMessageBTTessaroComm", "Removing unused record - RemoveMessageBTTessaroComm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(c.add(Line(10, "first\r\n")), 0);
        const auto expectTrap = [&](const char* text, int index) {
            ASSERT_FALSE(world.Traps().empty());
            EXPECT_EQ(world.Traps().back().text, text);
            EXPECT_EQ(world.Traps().back().index1, index);
        };
        EXPECT_EQ(DataText(c.get(100)), "first\r\n") << "slot 0 instead";
        expectTrap(c.getText, 100);
        EXPECT_EQ(DataText(c.get(-1)), "first\r\n");
        expectTrap(c.getText, -1);
        c.remove(100);
        expectTrap(c.removeIndexText, 100);
        c.remove(-1);
        expectTrap(c.removeIndexText, -1);
        c.remove(9);
        expectTrap(c.removeUnusedText, 9);
        EXPECT_EQ(c.count(), 1);
        c.remove(0);
        EXPECT_EQ(c.count(), 0);
        c.remove(0);
        expectTrap(c.removeUnusedText, 0);
        EXPECT_EQ(c.count(), 0) << "a second remove does not drive the count below zero";
    }
}

}  // namespace
}  // namespace core
