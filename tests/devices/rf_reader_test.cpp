#include "devices/rf_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/housekeeping/device_waker.h"
#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "platform/simulated_rfid.h"
#include "platform/ui_events.h"
#include "tags/raw_read_queue.h"
#include "tests/devices/device_test_support.h"
#include "tests/support/recording_power.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"

namespace devices {
namespace {

// Stands in for the scanner: a test sets the flag to make the reader believe that a barcode scan
// is running.
class FixedScan final : public ScanProgress {
  public:
    bool ScanInProgress() const override { return scanning; }
    bool scanning = false;
};

std::vector<std::uint8_t> Tag(std::uint8_t first, std::size_t length = 20) {
    std::vector<std::uint8_t> tag(length);
    // Values climb from first and wrap at 64, so Tag(40, 200) runs from 40 to 63 and goes on at 0.
    // Tags with different first bytes can thus be told apart by data[0].
    for (std::size_t i = 0; i < length; ++i) tag[i] = static_cast<std::uint8_t>((first + i) & 63);
    return tag;
}

class RfReaderTest : public ::testing::Test {
  protected:
    RfReaderTest() { reader.AttachScanner(&scan); }

    // The main window's share: the posted trigger events become trigger presses and releases.
    void Dispatch() {
        while (const auto event = events.TakeUiEvent()) {
            ASSERT_EQ(event->kind, platform::UiEventKind::RfTrigger);
            // Only the low 16 bits of the parameter are looked at: 1 is a press, other values are
            // a release.
            if ((event->param1 & 0xFFFF) == 1) {
                reader.RFTriggerDown();
            } else {
                reader.RFTriggerUp();
            }
        }
    }
    void Press() {
        // Takes the whole path: the device calls the registered callback, which posts an event,
        // and Dispatch passes it to the reader. Nothing happens unless StartRFReader has
        // registered the callback.
        device.PressTrigger();
        Dispatch();
    }
    void Release() {
        device.ReleaseTrigger();
        Dispatch();
    }
    // Until the reader thread has ended its cycle.
    void SettleCycle() {
        // The clock may be moved only while a cycle runs, so the pauses of an idle reader thread
        // are not cut short here. Because the clock can move, tests that need exact times set it
        // again afterwards.
        ASSERT_TRUE(devicetest::Settle(
            clock, [&] { return reader.CycleSettled(); }, [&] { return reader.InCycle(); }));
    }
    // The queued reads, oldest first (as the intake takes them); the queue is emptied.
    std::vector<tags::RawTagRead> TakeReads() {
        std::vector<tags::RawTagRead> reads;
        // The search gives -1 once the queue is empty. A record is copied into the list before its
        // slot is released, since a released slot may be used again.
        for (int slot = rawReads.FindNextMessageRFComm(); slot != -1; slot = rawReads.FindNextMessageRFComm()) {
            reads.push_back(rawReads.GetMessageQueRFComm(slot));
            rawReads.RemoveMessageRFComm(slot);
        }
        return reads;
    }
    std::vector<std::string> RfLines(const char* direction) const {
        return devicetest::LogLines(dir, "comm log.txt", std::string(" ") + direction + " (RF Reader) ");
    }
    void Tick() { reader.RFReaderTick(); }

    testsupport::TempFolder dir;
    platform::DataFolder folder{dir.Path()};
    // A fixed start on a whole second lets the tests work out which clock second a press or
    // release falls in.
    platform::ManualClock clock{platform::LocalTime{2025, 3, 21, 9, 5, 3}};
    testsupport::ScriptedShell shell;
    core::Diagnostics diag{folder, clock, shell};
    testsupport::RecordingPower power;
    core::OptionsRecord options = core::DefaultOptionsRecord();
    core::DeviceWaker waker{power, options};
    tags::RawReadQueue rawReads{diag};
    platform::UiEventQueue events;
    platform::SimulatedRfid device{clock};
    FixedScan scan;
    // Declared last, so it is destroyed first, while the device, queues, clock and log that its
    // thread works with still exist.
    RfReader reader{{device, events, rawReads, diag, clock, waker, shell, options}};
};

TEST_F(RfReaderTest, TwoTagsOfOneInventoryAreQueuedInTheReadersOrderWithOneReadTime) {
    reader.StartRFReader();
    ASSERT_EQ(reader.GetRFReaderStatus().readerInactive, 0);
    const std::vector<std::uint8_t> first = Tag(1);
    device.PresentTags({first, Tag(40, 200)});
    // Taken before the press because settling can move the clock; the reads must carry this
    // earlier time.
    const std::uint32_t pressedAt = platform::LocalStamp32(clock);
    Press();
    SettleCycle();
    EXPECT_EQ(reader.RFReadState(), kReadIdle);
    EXPECT_EQ(reader.GetRFReaderStatus().triggerHeld, 1) << "the trigger is still held";

    const std::vector<tags::RawTagRead> reads = TakeReads();
    ASSERT_EQ(reads.size(), 2u);
    for (const tags::RawTagRead& read : reads) {
        EXPECT_EQ(read.source, 12);
        EXPECT_EQ(read.encoding, 4);
        EXPECT_EQ(read.readTime, pressedAt) << "the time the cycle began, for every tag of it";
    }
    EXPECT_EQ(reads[0].length, 20);
    EXPECT_EQ(std::vector<std::uint8_t>(reads[0].data, reads[0].data + 20), first);
    EXPECT_EQ(reads[0].data[20], 0);
    EXPECT_EQ(reads[1].length, 151) << "a tag longer than the record keeps its first 151 bytes";
    // Byte 150 is (40 + 150) & 63 = 190 & 63 = 62, which shows that the last byte kept is the
    // tag's own and not filling.
    EXPECT_EQ(reads[1].data[150], (40 + 150) & 63);
    // The record has room for one byte after the 151 kept, and that byte stays zero.
    EXPECT_EQ(reads[1].data[151], 0);

    const std::vector<std::string> lines = RfLines("R");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], " 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14");
    // The log shows bytes in hexadecimal with a blank before each, so 12 characters cover the
    // first four: 40 is 28, 43 is 2B.
    EXPECT_EQ(lines[1].substr(0, 12), " 28 29 2A 2B");
    EXPECT_GE(power.Requests(), 2) << "the device is woken after every tag";
}

TEST_F(RfReaderTest, TriggerHeldAfterAReadDoesNotReadAgainUntilPressedAnew) {
    reader.StartRFReader();
    device.PresentTags({Tag(1)});
    Press();
    SettleCycle();
    ASSERT_EQ(TakeReads().size(), 1u);
    // Remembered so that the repeated press below can be shown to start no inventory, not merely
    // to queue no tag.
    const int inventories = device.Inventories();

    // A different tag is in range now, so an unwanted second read would find it and leave it in
    // the queue.
    device.PresentTags({Tag(2)});
    reader.RFTriggerDown();  // the F13 key repeating while the trigger is held
    SettleCycle();
    EXPECT_EQ(device.Inventories(), inventories) << "no inventory runs while the held trigger waits for release";
    EXPECT_TRUE(TakeReads().empty());

    Release();
    // Only a release that comes before a tag was found leads to No Tag Read.
    EXPECT_EQ(reader.RFReadState(), kReadIdle) << "a release after a read leaves the normal screen";
    Press();
    SettleCycle();
    const std::vector<tags::RawTagRead> reads = TakeReads();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].data[0], 2);
}

TEST_F(RfReaderTest, NoTagReadRefusesAPressInTheSameSecondThenRearmsAndClears) {
    reader.StartRFReader();
    clock.AdvanceMs(400);  // 09:05:03.400
    Press();
    // Press at .400 and release at .500 fall in the same clock second, which is the case where a
    // new press must be refused.
    clock.AdvanceMs(100);
    Release();  // released at 09:05:03 without a tag
    SettleCycle();
    ASSERT_EQ(reader.RFReadState(), kReadNoTag);
    // The release time counts whole seconds of local time, so the steps below can be set exactly
    // from it, however far settling moved the clock.
    const std::uint32_t released = reader.GetRFReaderStatus().releaseTime;

    Tick();
    EXPECT_EQ(reader.RFReadState(), kReadNoTag) << "the clock second has not changed";
    reader.RFTriggerDown();
    EXPECT_EQ(reader.RFReadState(), kReadNoTag) << "a press in the same second is refused";
    // A refused press leaves no trace, so the reader does not wait for a release of it.
    EXPECT_EQ(reader.GetRFReaderStatus().triggerHeld, 0);

    // One second after the release the reader accepts presses again, though the display stays. It
    // clears only when the difference is greater than two: +2 still shows it, +3 does not.
    clock.Set(platform::LocalTimeFromSeconds(released + 1));
    Tick();
    EXPECT_EQ(reader.RFReadState(), kReadNoTagRearmed);
    clock.Set(platform::LocalTimeFromSeconds(released + 2));
    Tick();
    EXPECT_EQ(reader.RFReadState(), kReadNoTagRearmed) << "No Tag Read stays until two seconds have passed";
    clock.Set(platform::LocalTimeFromSeconds(released + 3));
    Tick();
    EXPECT_EQ(reader.RFReadState(), kReadIdle);
}

TEST_F(RfReaderTest, PressOnceRearmedStartsACycle) {
    reader.StartRFReader();
    Press();
    Release();
    SettleCycle();
    // A full second changes the clock second wherever in the second the release fell, and it is
    // still too short to clear the display.
    clock.AdvanceMs(1000);
    Tick();
    ASSERT_EQ(reader.RFReadState(), kReadNoTagRearmed);
    device.PresentTags({Tag(5)});
    Press();
    SettleCycle();
    EXPECT_EQ(TakeReads().size(), 1u) << "the press was taken";
}

TEST_F(RfReaderTest, ReaderErrorsEndTheCycleAsNoTagWithTheTriggerTreatedAsReleased) {
    struct Case {
        const char* name;
        bool absent;
        int failures;
        int readerInactive;
    };
    // An absent reader already fails at the start and stays inactive; a single failing inventory
    // leaves the reader active. A press must end the same way in both cases.
    const Case cases[] = {{"no reader present", true, 0, 1}, {"failing inventory", false, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder caseDir;
        platform::DataFolder caseFolder(caseDir.Path());
        // A separate log folder for each case, so that the check below can demand exactly one
        // maintenance line.
        core::Diagnostics caseDiag(caseFolder, clock, shell);
        platform::SimulatedRfid caseDevice(clock);
        caseDevice.SetAbsent(c.absent);
        caseDevice.FailInventories(c.failures);
        // No scanner is attached to this reader; presses and ticks have to work without one.
        RfReader caseReader({caseDevice, events, rawReads, caseDiag, clock, waker, shell, options});
        caseReader.StartRFReader();
        EXPECT_EQ(caseReader.GetRFReaderStatus().readerInactive, c.readerInactive);

        caseDevice.PresentTags({Tag(9)});
        caseReader.RFTriggerDown();  // the F13 key: works without a trigger callback
        ASSERT_TRUE(devicetest::Settle(
            clock, [&] { return caseReader.CycleSettled(); }, [&] { return caseReader.InCycle(); }));
        EXPECT_EQ(caseReader.RFReadState(), kReadNoTag);
        // RFTriggerUp was not called: the error itself drops the held trigger, so the next press
        // is not taken for a repeat.
        EXPECT_EQ(caseReader.GetRFReaderStatus().triggerHeld, 0);
        // A single line even with no reader present, so the failed start adds nothing to this log.
        EXPECT_EQ(devicetest::MaintLines(caseDir), std::vector<std::string>{"RF Reader Error"});
        EXPECT_TRUE(TakeReads().empty());
        // No clock step comes before this tick, unlike after a release without a tag, where the
        // display lasts for more than two seconds.
        caseReader.RFReaderTick();
        EXPECT_EQ(caseReader.RFReadState(), kReadIdle) << "back to the normal screen on the next tick";
    }
}

TEST_F(RfReaderTest, StatusTextReachesTheLogOnlyWhenADifferentOneFollows) {
    reader.StartRFReader();
    EXPECT_TRUE(RfLines("T").empty()) << "\"RF reader is active\" waits for the next status text";
    // A new text writes out the one before it with its count, then waits in turn.
    reader.LogRFStatus("RF reader is not active");
    EXPECT_EQ(RfLines("T"), std::vector<std::string>{"1 times - RF reader is active"});
    reader.LogRFStatus("RF reader is not active");
    reader.LogRFStatus("RF reader is not active");
    // The text above was given three times in a row, once before the first check and twice after
    // it, so this change writes it with the count 3. The new text is then held with the count 1
    // and is not in the log yet.
    reader.LogRFStatus("RF reader is active");
    EXPECT_EQ(RfLines("T"),
              (std::vector<std::string>{"1 times - RF reader is active", "3 times - RF reader is not active"}));
    EXPECT_EQ(reader.GetRFReaderStatus().lastLogText, "RF reader is active");
    EXPECT_EQ(reader.GetRFReaderStatus().lastLogRepeats, 1);
}

TEST_F(RfReaderTest, ScanInProgressRefusesPressesAndEndsNoTagRead) {
    reader.StartRFReader();
    Press();
    Release();
    SettleCycle();
    ASSERT_EQ(reader.RFReadState(), kReadNoTag);
    // Seen through the pointer given to AttachScanner; the reader asks for it on ticks and on
    // presses.
    scan.scanning = true;
    Tick();
    EXPECT_EQ(reader.RFReadState(), kReadIdle) << "a scan ends the No Tag Read display";
    reader.RFTriggerDown();
    EXPECT_EQ(reader.RFReadState(), kReadIdle) << "no read cycle while a barcode scan runs";
    EXPECT_EQ(reader.GetRFReaderStatus().triggerHeld, 0);
}

TEST_F(RfReaderTest, TriggerCallbackOnlyPostsAndFollowsEnableAndClose) {
    reader.StartRFReader();
    ASSERT_TRUE(device.PressTrigger());
    const auto pressed = events.TakeUiEvent();
    ASSERT_TRUE(pressed.has_value());
    EXPECT_EQ(pressed->kind, platform::UiEventKind::RfTrigger);
    EXPECT_EQ(pressed->param1, 1);
    EXPECT_EQ(reader.GetRFReaderStatus().triggerHeld, 0) << "the callback changes no state itself";
    ASSERT_TRUE(device.ReleaseTrigger());
    EXPECT_EQ(events.TakeUiEvent()->param1, 0);

    reader.EnableRFTrigger(RfReader::Trigger::Off);
    EXPECT_FALSE(device.PressTrigger()) << "switched off while the scanner scans";
    EXPECT_FALSE(events.TakeUiEvent().has_value());
    device.ReleaseTrigger();
    reader.EnableRFTrigger(RfReader::Trigger::On);
    EXPECT_TRUE(device.PressTrigger());
    EXPECT_TRUE(events.TakeUiEvent().has_value());

    reader.CloseRFReader();
    EXPECT_EQ(reader.GetRFReaderStatus().readerInactive, 1);
    EXPECT_FALSE(device.ReaderOpen());
    EXPECT_FALSE(device.TriggerCallbackRegistered());
    EXPECT_EQ(device.PowerState(), 0);
}

TEST_F(RfReaderTest, ReaderRestsInLowPowerBetweenCycles) {
    reader.StartRFReader();
    device.PresentTags({Tag(3)});
    Press();
    // This ends the read cycle only. The power drops in the idle wait that follows, outside a
    // cycle, so the next wait lets the clock move whatever InCycle says.
    SettleCycle();
    // The idle wait's next poll powers the reader down.
    ASSERT_TRUE(devicetest::Settle(
        clock, [&] { return device.PowerState() == 0; }, [] { return true; }));
    EXPECT_EQ(device.PowerStateHistory(), (std::vector<int>{1, 0})) << "1 after the inventory loop, 0 at rest";
}

TEST_F(RfReaderTest, AtRestTheReaderThreadWaitsForTheTriggerWithoutPolling) {
    reader.StartRFReader();
    device.PresentTags({Tag(3)});
    Press();
    SettleCycle();
    Release();
    ASSERT_TRUE(devicetest::Settle(
        clock, [&] { return device.PowerState() == 0; }, [] { return true; }));
    // Ten seconds at rest, 100 ms at a time, each step until the reader thread waits again.
    const auto settled = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (clock.WaitsDue() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    };
    clock.AdvanceMs(100);  // the poll that finds the power low
    settled();
    const int queries = device.PowerStateQueries();
    for (int step = 0; step < 100; ++step) {
        clock.AdvanceMs(100);
        settled();
    }
    EXPECT_LE(device.PowerStateQueries() - queries, 1) << "no poll every 100 ms at rest";

    // The trigger still starts the next cycle at once, and its inventory raises the power for the poll to lower.
    device.PresentTags({Tag(9)});
    Press();
    SettleCycle();
    EXPECT_EQ(TakeReads().size(), 2u);
    ASSERT_TRUE(devicetest::Settle(
        clock, [&] { return device.PowerState() == 0; }, [] { return true; }));
    EXPECT_EQ(device.PowerStateHistory(), (std::vector<int>{1, 0, 1, 0}));
}

TEST_F(RfReaderTest, FullQueueDropsTheReadAfterItsLogLine) {
    tags::RawTagRead filler{};
    filler.inUse = 1;
    // Adding returns the slot, or a negative number when no slot is free, so this also proves that
    // the queue took every filler.
    for (int i = 0; i < tags::kRawReadSlots; ++i) ASSERT_GE(rawReads.AddMessageRFComm(filler), 0);
    reader.StartRFReader();
    device.PresentTags({Tag(1)});
    Press();
    SettleCycle();
    EXPECT_EQ(rawReads.Count(), tags::kRawReadSlots);
    // The tag is logged before it is queued, so the log still shows a read that the full queue
    // could not take.
    EXPECT_EQ(RfLines("R").size(), 1u);
    // A lost read is still a read for the display: the cycle ends at idle, not in No Tag Read.
    EXPECT_EQ(reader.RFReadState(), kReadIdle);
}

}  // namespace
}  // namespace devices
