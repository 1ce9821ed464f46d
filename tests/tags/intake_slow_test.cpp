// The RF reader thread adding reads while the main thread runs the intake tick after tick (run it under
// ThreadSanitizer as well).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tags/intake.h"
#include "tests/support/recording_power.h"
#include "tests/tags/intake_test_support.h"

namespace tags {
namespace {

using intaketest::MakeRead;
using intaketest::VehicleBits;

// Counts, per read id, how often a handler saw it; checks that each read arrives whole.
class CountingHandlers final : public TagHandlers {
  public:
    // The read id is the index into the counts, so there is one slot for each read the test will
    // number.
    explicit CountingHandlers(int reads) : seen(reads, 0) {}
    void NewCarTagRead(const TagRead& read) override { Count(read); }
    void NewNotCarTagRead(const TagRead& read) override { Count(read); }
    core::DecodedTagRecord NewTTCTagRead(const TagRead& read) override {
        Count(read);
        return read.tag;
    }
    void SiteVehicleTagRead(int, const TagRead& read) override { Count(read); }
    void SiteOtherTagRead(int, const TagRead& read) override { Count(read); }

    // Plain members are enough here: the handlers run inside CommExec, which the main thread alone
    // calls, and the test looks at the counts from that thread too.
    std::vector<int> seen;
    int cars = 0;
    int torn = 0;

  private:
    // A read numbered 77 carries 77 in its data bytes from offset 20, as its read time and as its
    // decoded car number. If the three disagree, parts of different reads were mixed. The range
    // test comes first, because the id is used as an index.
    void Count(const TagRead& tagRead) {
        const RawTagRead& read = tagRead.raw;
        int id = -1;
        std::memcpy(&id, read.data + 20, sizeof id);
        if (id < 0 || id >= static_cast<int>(seen.size()) || read.readTime != static_cast<std::uint32_t>(id) ||
            core::TextOf(tagRead.tag.fieldText[1]) != std::to_string(id)) {
            ++torn;
            return;
        }
        ++seen[id];
        if (tagRead.result == 0) ++cars;
    }
};

class NoForwarders final : public TagForwarders {
  public:
    // Both ways of forwarding share one counter, so a handled railcar adds 2.
    void ForwardBluetoothTag(const core::DecodedTagRecord&) override { ++forwards; }
    void ForwardNetworkTag(const core::DecodedTagRecord&) override { ++forwards; }
    int forwards = 0;
};

RawTagRead NumberedRead(int id) {
    RawTagRead read =
        MakeRead(VehicleBits(19, "TTX ", static_cast<std::uint32_t>(id)).SixBitBytes(), static_cast<std::uint32_t>(id));
    // The id goes behind the tag's own characters, where it does not disturb decoding; the length
    // of 24 covers 20 tag bytes and the 4 of the id.
    std::memcpy(read.data + 20, &id, sizeof id);
    read.length = 24;
    return read;
}

TEST(IntakeStress, EveryReadIsHandledOnceOrDroppedOnlyWhenTheQueueIsFull) {
    constexpr int kFlood = 3000;   // added as fast as possible: drops allowed
    constexpr int kPolite = 3000;  // added only while the queue has room: no drop allowed
    constexpr int kReads = kFlood + kPolite;

    testsupport::TempFolder temp;
    platform::DataFolder folder(temp.Path());
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    core::Diagnostics diagnostics(folder, clock, shell);
    core::OptionsRecord options = core::DefaultOptionsRecord();
    testsupport::RecordingPower power;
    core::DeviceWaker waker(power, options);
    RawReadQueue queue(diagnostics);
    TagFormatTable formats(diagnostics);
    formats.BuildTagFormats(options.CustomerCode);
    TagDecoder decoder(formats, diagnostics);
    CountingHandlers handlers(kReads);
    NoForwarders forwarders;
    Intake intake(queue, formats, decoder, diagnostics, clock, options, waker, handlers, forwarders);

    std::vector<char> accepted(kReads, 0);
    std::atomic<int> politeDrops{0};
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (int id = 0; id < kFlood; ++id) {
            accepted[id] = queue.AddMessageRFComm(NumberedRead(id)).has_value();
            if (id % 50 == 0) std::this_thread::yield();
        }
        for (int id = kFlood; id < kReads; ++id) {
            // Only this thread adds, so room seen here is still there for the add.
            while (queue.Count() >= kRawReadSlots) std::this_thread::yield();
            accepted[id] = queue.AddMessageRFComm(NumberedRead(id)).has_value();
            if (!accepted[id]) politeDrops.fetch_add(1);
        }
        done.store(true);
    });

    int ticks = 0;
    while (!done.load() || !queue.Empty()) {
        intake.CommExec();
        ++ticks;
        std::this_thread::yield();
    }
    reader.join();
    intake.CommExec();

    EXPECT_EQ(handlers.torn, 0) << "a handler saw a read that was not fully written";
    EXPECT_EQ(politeDrops.load(), 0) << "a read was dropped while the queue had room";
    int acceptedCount = 0;
    for (int id = 0; id < kReads; ++id) {
        acceptedCount += accepted[id];
        ASSERT_EQ(handlers.seen[id], accepted[id] ? 1 : 0) << "read " << id;
    }
    EXPECT_GE(acceptedCount, kPolite);
    EXPECT_EQ(handlers.cars, acceptedCount);
    EXPECT_EQ(power.Requests(), acceptedCount);
    EXPECT_EQ(forwarders.forwards, 2 * acceptedCount);
    const std::string log = temp.Read("tag data.txt");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), acceptedCount);
    EXPECT_EQ(temp.Read("maint log.txt"), "") << "no Data Trap";
    EXPECT_TRUE(queue.Empty());
    EXPECT_GT(ticks, 0);
}

}  // namespace
}  // namespace tags
