/*
 * Runs the device set with its RF reader, barcode scanner and vehicle reader link over simulated
 * hardware. Input has two ways in: the simulated trigger and scanner post events to a queue that
 * DispatchEvents drains into the set, while keys go straight to KeyDown and KeyUp. The RF reader
 * works on its own thread, so a test lets it settle before looking at results. Displays that age
 * need both a clock step and a tick.
 */
#include "devices/device_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/simulated_rfid.h"
#include "platform/simulated_scanner.h"
#include "platform/ui_events.h"
#include "tests/devices/device_test_support.h"
#include "tests/support/recording_power.h"
#include "tests/support/recording_sound.h"
#include "tests/support/store_fixture.h"

namespace devices {
namespace {

// The device set needs a receiver for vehicle reader tags; these tests look at none, so both calls
// do nothing.
class NoVehicleReaderTags final : public inventory::VehicleReaderTagHandlers {
  public:
    void TessaroNewCarTagRead(const core::DecodedTagRecord&, const core::ReceiveQueueEntry&) override {}
    void TessaroNewNotCarTagRead(const core::DecodedTagRecord&, const core::ReceiveQueueEntry&) override {}
};

class DeviceSetTest : public ::testing::Test {
  protected:
    DeviceSetTest() {
        formats.BuildTagFormats(1);
        devices = std::make_unique<DeviceSet>(
            DeviceSet::Parts{rfid, scanner, events, rawReads, store->diag, store->clock, waker, store->shell, sound,
                             options, store->Settings(), store->Vehicles(), formats, decoder, vehicleReaderTags});
    }
    // The set goes before the members it was built from. Being declared last it would go first
    // anyway, but the explicit reset keeps that true if members are moved.
    ~DeviceSetTest() override { devices.reset(); }

    void DispatchEvents() {
        while (const auto event = events.TakeUiEvent()) devices->HandleUiEvent(*event);
    }
    void SettleReader() {
        RfReader& reader = devices->RFReader();
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(devicetest::Settle(
            store->clock, [&] { return reader.CycleSettled(); }, [&] { return reader.InCycle(); }));
    }

    // Declared first because the members below take its diag and clock while they are being built.
    std::unique_ptr<testsupport::StoreFixture> store = std::make_unique<testsupport::StoreFixture>();
    core::OptionsRecord options = core::DefaultOptionsRecord();
    testsupport::RecordingPower power;
    testsupport::RecordingSound sound;
    core::DeviceWaker waker{power, options};
    tags::RawReadQueue rawReads{store->diag};
    tags::TagFormatTable formats{store->diag};
    tags::TagDecoder decoder{formats, store->diag};
    NoVehicleReaderTags vehicleReaderTags;
    platform::UiEventQueue events;
    platform::SimulatedRfid rfid{store->clock};
    platform::SimulatedScanner scanner;
    std::unique_ptr<DeviceSet> devices;
};

TEST_F(DeviceSetTest, WindowEventsAndKeysReachTheirDevices) {
    devices->StartRFReader();
    // The scanner has no start call here: its first tick opens it.
    devices->ScannerTick();
    rfid.PresentTags({std::vector<std::uint8_t>(20, 7)});
    rfid.PressTrigger();
    // Pressing the simulated trigger only posts an event, so no read cycle starts until the event
    // is dispatched.
    DispatchEvents();
    SettleReader();
    EXPECT_EQ(rawReads.Count(), 1) << "the trigger event started a read cycle";
    rfid.ReleaseTrigger();
    DispatchEvents();
    EXPECT_EQ(devices->RFReader().GetRFReaderStatus().triggerHeld, 0);

    EXPECT_TRUE(devices->KeyDown(kKeyF15));
    EXPECT_EQ(devices->RFReader().GetRFReaderStatus().triggerHeld, 1) << "F15 is the trigger too";
    EXPECT_TRUE(devices->KeyUp(kKeyF15));
    SettleReader();

    // Gives a No Tag Read display left by the F15 press time to age out, so that the reader is at
    // rest before Enter starts a scan.
    store->clock.AdvanceMs(3000);
    devices->RFReaderTick();
    EXPECT_TRUE(devices->KeyDown(kKeyEnter));
    EXPECT_TRUE(devices->BarcodeScanner().ScanInProgress());
    scanner.PresentLabel("LABEL 1");
    // The label arrives as an event too and is dispatched while Enter is still down, so the scan
    // is complete before the key goes up.
    DispatchEvents();
    EXPECT_TRUE(devices->KeyUp(kKeyEnter));
    EXPECT_EQ(std::string(devices->BarcodeScanner().GetLastBarcode().text), "LABEL 1");
    // False means that no device uses this key.
    EXPECT_FALSE(devices->KeyDown('A'));
}

TEST_F(DeviceSetTest, IdleOnlyWhileNothingRunsThatTimeCouldMoveOn) {
    devices->StartRFReader();
    devices->ScannerTick();
    EXPECT_TRUE(devices->Idle());
    devices->KeyDown(kKeyF13);
    EXPECT_FALSE(devices->Idle()) << "a read cycle runs";
    devices->KeyUp(kKeyF13);
    SettleReader();
    EXPECT_FALSE(devices->Idle()) << "No Tag Read is on the screen until it ages";
    // The display stays until more than two seconds have passed, so three seconds and a single
    // tick are enough to clear it.
    store->clock.AdvanceMs(3000);
    devices->RFReaderTick();
    EXPECT_TRUE(devices->Idle());

    devices->KeyDown(kKeyEnter);
    EXPECT_FALSE(devices->Idle()) << "a scan runs";
    devices->KeyUp(kKeyEnter);
    EXPECT_TRUE(devices->Idle());

    // Enabling the link is enough to end idleness, because its repeated attempts need time to move
    // on; disabling it restores idle at once.
    devices->SetVehicleReaderEnabled(true);  // no such device here: the link keeps trying
    EXPECT_FALSE(devices->Idle());
    devices->SetVehicleReaderEnabled(false);
    EXPECT_TRUE(devices->Idle());
}

TEST_F(DeviceSetTest, CloseShutsWhatIsOpenAndLeavesMissingDevicesAlone) {
    devices->StartRFReader();
    devices->ScannerTick();
    ASSERT_TRUE(rfid.ReaderOpen());
    ASSERT_TRUE(scanner.IsOpen());
    devices->Close();
    EXPECT_FALSE(rfid.ReaderOpen());
    EXPECT_FALSE(scanner.IsOpen());
    EXPECT_EQ(devices->RFReader().GetRFReaderStatus().readerInactive, 1);
    devices->Close();  // a second quit does nothing

    // A store of its own gives the missing devices a separate maintenance log, so the lines
    // checked below cannot come from the fixture's devices.
    auto other = std::make_unique<testsupport::StoreFixture>();
    platform::SimulatedRfid absentRfid(other->clock);
    absentRfid.SetAbsent(true);
    platform::SimulatedScanner absentScanner;
    absentScanner.SetAbsent(true);
    DeviceSet missing({absentRfid, absentScanner, events, rawReads, other->diag, other->clock, waker, other->shell,
                       sound, options, other->Settings(), other->Vehicles(), formats, decoder, vehicleReaderTags});
    missing.StartRFReader();
    missing.ScannerTick();
    missing.Close();
    for (const std::string& line : other->MaintLines()) {
        EXPECT_EQ(line.find("error"), std::string::npos) << "nothing to close, nothing failed: " << line;
    }
}

}  // namespace
}  // namespace devices
