#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/records/output_message.h"
#include "core/records/record_layout.h"
#include "core/saves/store_files.h"
#include "core/store/queue_file_image.h"
#include "tests/support/store_fixture.h"

// The output queue and the message history kept in "outqueue.ads": what waits to be sent when the program
// stops is there again at the next start, with its tickets, and nothing else.
namespace {

using core::OutputMessage;
using core::SetText;
using core::TextOf;
using testsupport::SameBytes;
using testsupport::StoreFixture;

// A started store with messages whose files are in the data folder.
std::unique_ptr<StoreFixture> StoreWithQueue() {
    // The queue starts out empty; Queue() below adds the messages and writes their files.
    auto f = std::make_unique<StoreFixture>();
    f->store->LoadAtStart();
    return f;
}

OutputMessage Message(int type, const std::string& file, int track) {
    // Fields not set below keep the values of an empty message. inUse is among them, so the queue
    // itself has to mark the entry as taken.
    OutputMessage m = core::EmptyOutputMessage();
    m.messageType = type;
    m.creationTime = 1000 + static_cast<std::uint32_t>(track);
    SetText(m.fileToSend, file.c_str());
    SetText(m.sourceFileName, file.c_str());
    m.trackIndex = track;
    return m;
}

int Queue(StoreFixture& f, const OutputMessage& m) {
    const std::string file(TextOf(m.fileToSend));
    if (!file.empty() && file.front() != '/') f.Write(file, "report of " + file);
    const int index = f.store->GetOutputQueue().AddOutMessage(m).value_or(-1);  // -1: the queue is full
    f.Files().BeginSaveBatch();  // a tick ends: the queue joins its commit
    f.Files().EndSaveBatch();
    return index;
}

TEST(QueueFileTest, QueuedMessagesTheirTicketsAndTheHistoryComeBackAfterARestart) {
    auto f = StoreWithQueue();
    core::OutputQueue& queue = f->store->GetOutputQueue();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Queue(*f, Message(core::kMessageHostFile, "KVT T000" + std::to_string(i) + ".txt", i)), i);
    f->clock.AdvanceMs(5000);
    const std::optional<core::QueuedMessage> first = queue.FindNextQueuedMessage(core::kMessageHostFile, nullptr);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(queue.FinishOutMessage(first->ticket, core::MessageEnd::Sent)
                    .ok());  // sent: gone from the queue, stamped in the history
    const std::optional<core::QueuedMessage> second = queue.FindNextQueuedMessage(core::kMessageHostFile, &*first);
    ASSERT_TRUE(second.has_value());
    f->Files().BeginSaveBatch();
    f->Files().EndSaveBatch();

    std::vector<core::MessageStatusRecord> history;
    for (int i = 0; i < core::kMessageStatusSize; ++i) history.push_back(queue.GetMessageStatus(i));
    f->Restart();
    core::OutputQueue& again = f->store->GetOutputQueue();
    EXPECT_EQ(again.GetOutMessageCount(), 2);
    EXPECT_EQ(again.GetMessageOutQue(0).inUse, 0);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(TextOf(again.GetMessageOutQue(i).fileToSend), "KVT T000" + std::to_string(i) + ".txt");
        EXPECT_EQ(again.GetMessageOutQue(i).trackIndex, i);
    }
    for (int i = 0; i < core::kMessageStatusSize; ++i)
        EXPECT_TRUE(SameBytes(again.GetMessageStatus(i), history[static_cast<std::size_t>(i)])) << i;
    EXPECT_NE(again.GetMessageStatus(2).sentTime, 0u) << "the first message, sent";
    EXPECT_TRUE(again.IsQueued(second->ticket)) << "a ticket handed out before the restart still names its message";

    // The entry of the sent message is used again: its old ticket must not name the new message.
    ASSERT_EQ(again.AddOutMessage(Message(core::kMessageHostFile, "KVT T0009.txt", 9)), 0);
    f->clock.AdvanceMs(2000);
    std::optional<core::QueuedMessage> reused = again.FindNextQueuedMessage(core::kMessageHostFile, nullptr);
    while (reused && reused->message.trackIndex != 9)
        reused = again.FindNextQueuedMessage(core::kMessageHostFile, &*reused);
    ASSERT_TRUE(reused.has_value());
    EXPECT_EQ(reused->ticket.index, 0);
    EXPECT_FALSE(again.IsQueued(first->ticket));
    EXPECT_GT(reused->ticket.serial, second->ticket.serial);
}

// A file whose next ticket lags behind its entries' tickets (damaged, or written by hand) still never makes
// the queue hand out a ticket twice.
TEST(QueueFileTest, ANextTicketBehindTheEntriesNeverHandsOutATicketTwice) {
    auto f = StoreWithQueue();
    ASSERT_EQ(Queue(*f, Message(core::kMessageHostFile, "KVT T0001.txt", 1)), 0);
    ASSERT_EQ(Queue(*f, Message(core::kMessageHostFile, "KVT T0002.txt", 2)), 1);
    ASSERT_TRUE(f->store->CheckpointFiles().ok());
    std::string file = f->Read("outqueue.ads");
    const std::uint64_t lagging = 1;
    file.replace(offsetof(core::QueueFileHeader, nextTicket), sizeof lagging,
                 std::string(reinterpret_cast<const char*>(&lagging), sizeof lagging));
    f->Write("outqueue.ads", file);
    f->Restart();
    core::OutputQueue& queue = f->store->GetOutputQueue();
    // A sender holds the restored message of entry 0 while the clerk drops it and queues another there.
    const std::optional<core::QueuedMessage> held = queue.FindNextQueuedMessage(core::kMessageHostFile, nullptr);
    ASSERT_TRUE(held.has_value());
    ASSERT_EQ(held->ticket.index, 0);
    queue.ClearOutQueue();
    ASSERT_EQ(queue.AddOutMessage(Message(core::kMessageHostFile, "KVT T0003.txt", 3)), 0);
    EXPECT_FALSE(queue.IsQueued(held->ticket)) << "the held ticket names the new message";
    EXPECT_TRUE(queue.FinishOutMessage(held->ticket, core::MessageEnd::Sent).IsNotFound());
    EXPECT_EQ(queue.GetOutMessageCount(), 1);
}

TEST(QueueFileTest, AMessageWhoseFileIsGoneIsDroppedAndMarkedInTheHistory) {
    auto f = StoreWithQueue();
    testsupport::TempFolder elsewhere;
    const std::string oem = elsewhere.File("oem1.txt");
    // Queue() writes no file for an absolute name, so this one is made here, outside the data
    // folder.
    ASSERT_TRUE(platform::WriteFileAtomically(oem, "oem file", 0600));
    const struct {
        OutputMessage message;
        bool removeFile;
        bool kept;
    } cases[] = {
        {Message(core::kMessageEmail, "KVT T0001.txt", 1), false, true},
        {Message(core::kMessageEmail, "KVT T0002.txt", 2), true, false},
        {Message(core::kMessageOemFtp, oem, 3), true, false},
        {Message(core::kMessageNetworkTag, "", 4), false, true},  // a forwarded tag names no file
    };
    for (const auto& c : cases) ASSERT_GE(Queue(*f, c.message), 0);
    for (const auto& c : cases) {
        // The files are removed after their messages were committed, so the loss is for the next
        // start to find.
        if (!c.removeFile) continue;
        const std::string name(TextOf(c.message.fileToSend));
        std::filesystem::remove(name.front() == '/' ? name : f->dir.File(name));
    }
    f->ClearLog();
    f->Restart();

    core::OutputQueue& queue = f->store->GetOutputQueue();
    EXPECT_EQ(queue.GetOutMessageCount(), 2);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        EXPECT_EQ(queue.GetMessageOutQue(i).inUse, c.kept ? 1 : 0);
        // Four messages, newest first: entry 0 has its record at 3, entry 3 at 0.
        const core::MessageStatusRecord history = queue.GetMessageStatus(3 - i);
        EXPECT_EQ(history.queueIndex, i);
        EXPECT_EQ(history.deleted, c.kept ? 0 : 1);
        // Compared as a yes or no, which also demands that no such line is written for a kept
        // message.
        EXPECT_EQ(f->LogHas("outqueue.ads: the file \"" + std::string(TextOf(c.message.fileToSend)) +
                            "\" of a queued message is gone; the message is dropped"),
                  !c.kept);
    }
    f->Restart();
    EXPECT_EQ(f->store->GetOutputQueue().GetOutMessageCount(), 2) << "the drop was saved";
}

// The history is kept as a ring, so queuing a message changes one entry and one record of the file, also
// once the history is full and wraps round; its order survives the wrap.
TEST(QueueFileTest, QueuingAMessageWritesOneEntryAndOneRecordAlsoWhenTheHistoryWraps) {
    auto f = StoreWithQueue();
    core::OutputQueue& queue = f->store->GetOutputQueue();
    for (int i = 0; i < 230; ++i) {
        // Two entries alternate: an even i goes into 0, an odd one into 1, and then both are
        // removed. The queue stays nearly empty while the history moves on round its ring.
        ASSERT_EQ(queue.AddOutMessage(Message(core::kMessageNetworkTag, "", i)), i % 2 == 0 ? 0 : 1);
        if (i % 2 == 1) {
            queue.RemoveOutMessage(0);
            queue.RemoveOutMessage(1);
        }
    }
    // Commits the 230 rounds first, so the counters below measure the next message alone.
    f->Files().BeginSaveBatch();
    f->Files().EndSaveBatch();
    const core::DataFolderWrites before = f->store->GetJournaledFiles().Writes();
    ASSERT_GE(queue.AddOutMessage(Message(core::kMessageNetworkTag, "", 230)), 0);
    f->Files().BeginSaveBatch();
    f->Files().EndSaveBatch();
    const core::DataFolderWrites after = f->store->GetJournaledFiles().Writes();
    EXPECT_LT(after.bytes - before.bytes, 1024u) << "an entry, a record and the header";

    f->Restart();
    for (int i = 0; i < core::kMessageStatusSize; ++i) {
        // Message 230 is the newest and stands at 0, 229 at 1, and so on back.
        EXPECT_EQ(f->store->GetOutputQueue().GetMessageStatus(i).trackIndex, 230 - i) << i;
    }
}

// The ring's places on disk, for a known count of records added: the k-th record added (from 0) lies at
// place k % 200, and the newest (index 0) is number statusAdded - 1.
TEST(QueueFileTest, TheHistoryRecordsLieAtTheirPlacesOfTheRing) {
    const struct {
        std::uint64_t statusAdded;
        int index;  // 0 the newest
        std::size_t place;
    } cases[] = {
        {5, 0, 4}, {5, 4, 0}, {200, 0, 199}, {200, 199, 0}, {230, 0, 29}, {230, 29, 0}, {230, 30, 199}, {230, 199, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.statusAdded) + " added, index " + std::to_string(c.index));
        core::OutputQueueState state;
        state.entries.fill(core::EmptyOutputMessage());
        state.status.fill(core::EmptyMessageStatusRecord());
        for (int i = 0; i < core::kMessageStatusSize; ++i)
            state.status[static_cast<std::size_t>(i)].trackIndex = 1000 + i;
        state.statusAdded = c.statusAdded;
        std::string image;
        core::BuildQueueFileImage(state, image);
        // The ring starts at byte 72032; a record is 300 bytes, its trackIndex at 220.
        const std::size_t at = 72032 + c.place * 300 + 220;
        EXPECT_EQ(testsupport::Int32At(image, at), 1000 + c.index);

        core::OutputQueueState read;
        read.entries.fill(core::EmptyOutputMessage());
        read.status.fill(core::EmptyMessageStatusRecord());
        (void)core::ReadQueueFileImage(image, read);
        EXPECT_EQ(read.status[static_cast<std::size_t>(c.index)].trackIndex, 1000 + c.index);
    }
}

// The senders remove what they delivered on their own threads; the next commit of the main thread saves it.
TEST(QueueFileTest, AMessageFinishedOnAWorkerThreadIsGoneAfterTheNextCommit) {
    auto f = StoreWithQueue();
    ASSERT_EQ(Queue(*f, Message(core::kMessageHostFile, "KVT T0001.txt", 1)), 0);
    f->clock.AdvanceMs(2000);
    core::OutputQueue& queue = f->store->GetOutputQueue();
    std::thread worker([&queue] {
        const std::optional<core::QueuedMessage> m = queue.FindNextQueuedMessage(core::kMessageHostFile, nullptr);
        if (m) (void)queue.FinishOutMessage(m->ticket, core::MessageEnd::Sent);
    });
    worker.join();
    EXPECT_EQ(queue.GetOutMessageCount(), 0);
    f->Files().BeginSaveBatch();
    f->Files().EndSaveBatch();
    f->Restart();
    EXPECT_EQ(f->store->GetOutputQueue().GetOutMessageCount(), 0);
}

// A setup loaded from the PC empties the queue, and the start after it finds it empty.
TEST(QueueFileTest, ASetupLoadedFromThePcEmptiesTheKeptQueue) {
    auto f = StoreWithQueue();
    ASSERT_EQ(Queue(*f, Message(core::kMessageHostFile, "KVT T0001.txt", 1)), 0);
    f->store->GetSetupExchange().WriteSetupExport();
    // The export comes out as importsetup.ads and is put back as exportsetup.ads, the name under
    // which the next start takes it in.
    f->Write("exportsetup.ads", f->Read("importsetup.ads"));
    f->Restart();
    // Ties the empty queue to the loaded setup; without this check a queue that was simply not
    // kept would pass as well.
    EXPECT_TRUE(f->LogHas("Setup file from PC loaded"));
    EXPECT_EQ(f->store->GetOutputQueue().GetOutMessageCount(), 0);
    f->Restart();
    EXPECT_EQ(f->store->GetOutputQueue().GetOutMessageCount(), 0);
}

TEST(QueueFileTest, AQueueFileIsTrustedInNothing) {
    core::OutputQueueState sound;
    sound.entries.fill(core::EmptyOutputMessage());
    sound.status.fill(core::EmptyMessageStatusRecord());
    for (int i = 0; i < 3; ++i) {
        sound.entries[static_cast<std::size_t>(i)] = Message(core::kMessageEmail, "a.txt", i);
        sound.entries[static_cast<std::size_t>(i)].inUse = 1;
        sound.tickets[static_cast<std::size_t>(i)] = 10 + static_cast<std::uint64_t>(i);
    }
    sound.nextTicket = 13;
    std::string image;
    core::BuildQueueFileImage(sound, image);
    ASSERT_EQ(image.size(), core::kQueueFileSize);
    // The message begins 8 bytes into its entry, and field is an offset within the message:
    // entryAt(1, 0) is the in-use flag of the second entry.
    const auto entryAt = [](int i, std::size_t field) {
        return core::kQueueEntriesAt + static_cast<std::size_t>(i) * sizeof(core::QueueFileEntry) + 8 + field;
    };
    const auto with = [&image](std::size_t at, const std::string& bytes) {
        std::string damaged = image;
        damaged.replace(at, bytes.size(), bytes);
        return damaged;
    };
    // What is lost depends on where the damage lies. An unusable header gives 0 entries; a cut in
    // the second entry leaves the first; a wrong flag or type drops that one entry, 3 - 1 = 2; a
    // name without its end is cut and its message stays. The number bytes are passed with their
    // length of 4, since a plain literal would end at its first zero.
    const struct {
        const char* what;
        std::string bytes;
        int entries;
        const char* line;
    } cases[] = {
        {"sound", image, 3, nullptr},
        {"a newer version", with(0, std::string("\x02\0\0\0", 4)), 0, "Trying to read newer version of outqueue.ads"},
        {"no header", image.substr(0, 20), 0, "too short to hold its header"},
        {"cut inside the second entry", image.substr(0, entryAt(1, 100)), 1, "the file ends early"},
        {"an in-use flag of 7", with(entryAt(1, 0), std::string("\x07\0\0\0", 4)), 2, "in-use flag other than 0 or 1"},
        {"a message type of 99", with(entryAt(2, 4), std::string("\x63\0\0\0", 4)), 2,
         "of a type outside 2-25 dropped"},
        {"a file name without its end", with(entryAt(0, offsetof(OutputMessage, fileToSend)), std::string(101, 'n')), 3,
         "texts without their end cut"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::OutputQueueState state;
        state.entries.fill(core::EmptyOutputMessage());
        state.status.fill(core::EmptyMessageStatusRecord());
        const core::QueueReadReport report = core::ReadQueueFileImage(c.bytes, state);
        EXPECT_EQ(report.entries, c.entries);
        if (c.line == nullptr) {
            EXPECT_TRUE(report.logLines.empty());
            EXPECT_EQ(state.nextTicket, 13u);
            EXPECT_EQ(state.tickets[2], 12u);
        } else {
            ASSERT_EQ(report.logLines.size(), 1u);
            EXPECT_NE(report.logLines[0].find(c.line), std::string::npos) << report.logLines[0];
        }
        // Checked for the damaged images too: a text left without its ending zero would let a
        // later read run past the field.
        for (const OutputMessage& m : state.entries) {
            EXPECT_LT(::strnlen(m.fileToSend, sizeof m.fileToSend), sizeof m.fileToSend);
        }
    }
}

}  // namespace
