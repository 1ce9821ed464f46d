#include "devices/scanner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/housekeeping/device_waker.h"
#include "core/records/rail_vehicle_record.h"
#include "devices/rf_reader.h"
#include "platform/simulated_rfid.h"
#include "platform/simulated_scanner.h"
#include "platform/ui_events.h"
#include "tags/raw_read_queue.h"
#include "tests/devices/device_test_support.h"
#include "tests/support/recording_power.h"
#include "tests/support/recording_sound.h"
#include "tests/support/store_fixture.h"

namespace devices {
namespace {

// Records what the scanner passes on, in order, so that tests can check both the values and that
// nothing was sent.
class RecordingSite final : public BarcodeSitePort {
  public:
    void SelectLoadingBay(int bay) override { bays.push_back(bay); }
    void AddSerialNumber(std::string_view label) override { serials.emplace_back(label); }
    std::vector<int> bays;
    std::vector<std::string> serials;
};

class ScannerTest : public ::testing::Test {
  protected:
    explicit ScannerTest(int customerCode = 1) : ScannerTest(testsupport::StoreFixture::Options(customerCode)) {}
    explicit ScannerTest(const core::OptionsRecord& options)
        : options_(options),
          store(std::make_unique<testsupport::StoreFixture>(options_)),
          rawReads(store->diag),
          rfReader({rfid, events, rawReads, store->diag, store->clock, waker, store->shell, options_}),
          scanner({device, events, rfReader, store->diag, store->Settings().Barcodes(), store->Settings().Memorized(),
                   store->Vehicles(), store->shell, sound, waker, options_}) {
        rfReader.AttachScanner(&scanner);
        scanner.SetSitePort(&site);
    }

    // The window's share: the scanner's completions reach ScannerMessage.
    void Dispatch() {
        while (const auto event = events.TakeUiEvent()) {
            if (event->kind == platform::UiEventKind::ScannerRead) scanner.ScannerMessage();
        }
    }
    // Enter down, the label read, Enter up.
    void Scan(const std::string& label) {
        scanner.ScannerTriggerDown();
        device.PresentLabel(label);
        Dispatch();
        scanner.ScannerTriggerUp();
    }
    // A vehicle stored and shown on the main screen; its table index.
    int ShowVehicle() {
        core::RailVehicleRecord r = testsupport::StoreFixture::Vehicle("T1", "OLD");
        const int index = store->Vehicles().AddRailCarData(r, true);
        r = store->Vehicles().GetRailCarData(index);
        r.ownIndex = index;
        store->Vehicles().UpdateRailCarData(index, r);
        store->Vehicles().Displayed().SetDisplayedVehicle(r, false);
        return index;
    }
    void TranslationsOn() {
        core::BarcodeSetupRecord setup = store->Settings().GetBarcodeSetupData();
        setup.translations = 1;
        setup.defaultStartCode = 99;
        store->Settings().UpdateBarcodeSetupData(setup);
    }
    std::vector<std::string> BarLines() const { return devicetest::LogLines(store->dir, "tag data.txt", ",BAR,"); }

    // Order matters: the store and the waker are built from the options, the log and clock used
    // further down come from the store, and the scanner comes last because it takes the reader.
    core::OptionsRecord options_;
    std::unique_ptr<testsupport::StoreFixture> store;
    testsupport::RecordingPower power;
    testsupport::RecordingSound sound;
    core::DeviceWaker waker{power, options_};
    tags::RawReadQueue rawReads;
    platform::UiEventQueue events;
    platform::SimulatedRfid rfid{store->clock};
    platform::SimulatedScanner device;
    RecordingSite site;
    RfReader rfReader;
    Scanner scanner;
};

TEST_F(ScannerTest, FieldBarcodesFillTheShownVehiclesFieldAndJoinItsMemorizedList) {
    TranslationsOn();
    core::BarcodeTextRecord text{};
    text.inUse = 1;
    text.code = 12345;
    core::SetText(text.text, "BRAKE SHOE");
    store->Settings().Barcodes().UpdateBarCodeText(0, text);

    struct Case {
        const char* label;
        int field;  // the vehicle field filled, -1 none
        const char* barLine;
        const char* memorized;  // the value that joins the field's list
        bool maintList;
        int list;
    };
    const Case cases[] = {
        {"099210123456", core::kFieldMaint1, "\"099210123456\",\"Maintenance 1\",\"BRAKE SHOE\" ", "BRAKE SHOE", true,
         0},
        {"099211555550", core::kFieldMaint2, "\"099211555550\",\"Maintenance 2\",\"55555\" ", "55555", true, 1},
        {"099300000330", core::kFieldUser1, "\"099300000330\",\"User 1\",\"00033\" ", "00033", false, 0},
        {"099201000071", core::kFieldConsist, "\"099201000071\",\"Consist\",\"00007\" ", "00007", false, 8},
        {"099200424240", core::kFieldStatus, "\"099200424240\",\"Status\",\"42424\" ", "42424", false, 7},
        {"099100000011", -1, "\"099100000011\",\"Track\",\"00001\" ", nullptr, false, 0},
        {"099110000021", -1, "\"099110000021\",\"Spot\",\"00002\" ", nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int index = ShowVehicle();
        const core::RailVehicleRecord before = store->Vehicles().GetRailCarData(index);
        scanner.NewBarcodeRead(c.label);

        const core::RailVehicleRecord stored = store->Vehicles().GetRailCarData(index);
        for (int f = 0; f < core::kUserFieldCount; ++f) {
            const std::string expected(f == c.field ? std::string_view(c.label) : core::TextOf(before.fields[f]));
            EXPECT_EQ(core::TextOf(stored.fields[f]), expected) << "field " << f;
        }
        EXPECT_EQ(core::TextOf(store->Vehicles().Displayed().GetDisplayedVehicle().barcode), c.label);
        EXPECT_EQ(BarLines().back(), c.barLine);
        if (c.memorized != nullptr) {
            const std::string first = c.maintList ? store->Settings().Memorized().GetMaintMemorized(c.list, 0)
                                                  : store->Settings().Memorized().GetUserMemorized(c.list, 0);
            EXPECT_EQ(first, c.memorized);
        }
        EXPECT_EQ(scanner.GetLastBarcode().vehicleIndex, index);
        EXPECT_EQ(std::string(scanner.GetLastBarcode().text), c.label);
    }
    EXPECT_TRUE(site.serials.empty()) << "field barcodes are no serial numbers";
    EXPECT_EQ(sound.Played().size(), std::size(cases)) << "every label beeps";
}

TEST_F(ScannerTest, OtherLabelsBecomeSerialNumbersOfTheShownVehicle) {
    // The same field barcode with translations off is just a label; so is any text.
    for (const char* label : {"099210123456", "SN-778899-ABCDEFGHIJKLMNOP"}) {
        SCOPED_TRACE(label);
        const int index = ShowVehicle();
        scanner.NewBarcodeRead(label);
        const std::string kept = std::string(label).substr(0, 20);
        ASSERT_FALSE(site.serials.empty());
        EXPECT_EQ(site.serials.back(), kept);
        EXPECT_EQ(core::TextOf(store->Vehicles().GetRailCarData(index).barcode), kept);
        EXPECT_EQ(core::TextOf(store->Vehicles().Displayed().GetDisplayedVehicle().barcode), kept);
        EXPECT_EQ(core::TextOf(store->Vehicles().GetRailCarData(index).fields[core::kFieldMaint1]), "");
        EXPECT_EQ(store->shell.CurrentScreen(), 3) << "the serial numbers screen";
        EXPECT_EQ(BarLines().back(), "\"" + kept + "\",\"\",\"\"");
    }
}

TEST_F(ScannerTest, LabelWithNoVehicleShownGoesToTheBarcodeScreenOnly) {
    TranslationsOn();
    for (const char* label : {"099210123456", "PLAIN"}) {
        SCOPED_TRACE(label);
        scanner.NewBarcodeRead(label);
        EXPECT_EQ(store->shell.CurrentScreen(), 6);
        EXPECT_EQ(scanner.GetLastBarcode().vehicleIndex, -1);
        EXPECT_EQ(std::string(scanner.GetLastBarcode().text), label);
        EXPECT_EQ(store->Vehicles().GetRailCarSlotsUsed(), -1) << "no vehicle changes";
    }
    EXPECT_TRUE(site.serials.empty());
    EXPECT_EQ(BarLines(),
              (std::vector<std::string>{"\"099210123456\",\"Maintenance 1\",\"12345\" ", "\"PLAIN\",\"\",\"\""}));
    EXPECT_EQ(store->Settings().Memorized().GetMaintMemorized(0, 0), "") << "nothing memorized without a vehicle";
}

TEST_F(ScannerTest, EnterScansThroughTheDeviceAndEveryScanArmsTheNext) {
    scanner.ScannerTick();
    ASSERT_EQ(scanner.GetScannerStatus().scannerInactive, 0);
    EXPECT_FALSE(device.IsArmed()) << "disarmed until Enter";
    rfReader.StartRFReader();
    ASSERT_TRUE(rfid.TriggerCallbackRegistered());
    const int index = ShowVehicle();

    scanner.ScannerTriggerDown();
    EXPECT_TRUE(scanner.ScanInProgress());
    EXPECT_FALSE(rfid.TriggerCallbackRegistered()) << "the RF trigger is off while scanning";
    device.PresentLabel("FIRST");
    Dispatch();
    // The end of the scan registers the RF trigger callback again and disarms the scanner; if this
    // were left out, the RF trigger would stay dead.
    scanner.ScannerTriggerUp();
    EXPECT_TRUE(rfid.TriggerCallbackRegistered());
    EXPECT_FALSE(device.IsArmed());
    EXPECT_EQ(core::TextOf(store->Vehicles().GetRailCarData(index).barcode), "FIRST");

    // Nothing is reopened or armed by hand in between, so the second label arrives only if
    // handling the first one requested the next read.
    Scan("SECOND");
    EXPECT_EQ(core::TextOf(store->Vehicles().GetRailCarData(index).barcode), "SECOND");
    EXPECT_EQ(devicetest::LogLines(store->dir, "comm log.txt", " R (Unknown) "),
              (std::vector<std::string>{"FIRST", "SECOND"}));
    EXPECT_EQ(site.serials, (std::vector<std::string>{"FIRST", "SECOND"}));
}

TEST_F(ScannerTest, NoScanStartsWhileTheRfReaderReads) {
    scanner.ScannerTick();
    rfReader.StartRFReader();
    // No tag is presented, so the cycle cannot end by itself before Enter is pressed.
    rfReader.RFTriggerDown();  // Reading Tag until a tag answers or the trigger is released
    scanner.ScannerTriggerDown();
    EXPECT_FALSE(scanner.ScanInProgress());
    EXPECT_FALSE(device.TriggerPulled());
    rfReader.RFTriggerUp();
}

TEST_F(ScannerTest, LabelWhileTheRfTriggerIsHeldIsIgnoredAndTheScannerStaysReady) {
    scanner.ScannerTick();
    rfReader.StartRFReader();
    const int index = ShowVehicle();
    // With a tag in range the cycle ends by reading it. The trigger stays held because RFTriggerUp
    // is not called, so the held trigger alone is tested, not a running cycle.
    rfid.PresentTags({std::vector<std::uint8_t>(20, 1)});
    rfReader.RFTriggerDown();
    ASSERT_TRUE(devicetest::Settle(
        store->clock, [&] { return rfReader.CycleSettled(); }, [&] { return rfReader.InCycle(); }));
    ASSERT_EQ(rfReader.GetRFReaderStatus().triggerHeld, 1) << "read done, trigger still held";

    Scan("IGNORED");
    EXPECT_EQ(core::TextOf(store->Vehicles().GetRailCarData(index).barcode), "");
    // An ignored label does not become the last barcode either.
    EXPECT_FALSE(scanner.GetLastBarcode().used);
    rfReader.RFTriggerUp();
    // Works without a tick in between, so ignoring a label must not use up the scanner's
    // readiness.
    Scan("TAKEN");
    EXPECT_EQ(core::TextOf(store->Vehicles().GetRailCarData(index).barcode), "TAKEN");
}

TEST_F(ScannerTest, TimedOutReadIsNoLabelAndFailuresCloseTheScannerUntilTheNextTick) {
    scanner.ScannerTick();
    const int index = ShowVehicle();
    // The outcome is for the next read only and finishes it without a label, so none is presented
    // here.
    device.SetNextReadOutcome(platform::SimulatedScanner::ReadOutcome::TimeOut);
    scanner.ScannerTriggerDown();
    Dispatch();
    scanner.ScannerTriggerUp();
    EXPECT_FALSE(scanner.GetLastBarcode().used);
    EXPECT_EQ(scanner.GetScannerStatus().scannerInactive, 0);
    // No tick comes first: a timeout leaves the scanner open and ready for another read.
    Scan("AFTER TIMEOUT");
    EXPECT_EQ(core::TextOf(store->Vehicles().GetRailCarData(index).barcode), "AFTER TIMEOUT");

    device.SetNextReadOutcome(platform::SimulatedScanner::ReadOutcome::Failure);
    scanner.ScannerTriggerDown();
    Dispatch();
    // Enter goes up after the failure has closed the scanner, so the release has to cope with a
    // closed device.
    scanner.ScannerTriggerUp();
    EXPECT_EQ(scanner.GetScannerStatus().scannerInactive, 1);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_TRUE(store->LogHas("Scanner failed"));
    scanner.ScannerTick();
    EXPECT_EQ(scanner.GetScannerStatus().scannerInactive, 0) << "reopened within a second";
    Scan("AFTER FAILURE");
    EXPECT_EQ(core::TextOf(store->Vehicles().GetRailCarData(index).barcode), "AFTER FAILURE");
}

TEST_F(ScannerTest, TriggerThatFailsClosesTheScanner) {
    scanner.ScannerTick();
    device.SetTriggerFails(true);
    // The failed trigger closes the scanner within this call; no event has to be dispatched for
    // it.
    scanner.ScannerTriggerDown();
    EXPECT_TRUE(store->LogHas("Could not trigger scanner"));
    EXPECT_EQ(scanner.GetScannerStatus().scannerInactive, 1);
    EXPECT_FALSE(device.IsOpen());
    scanner.ScannerTriggerUp();
    EXPECT_FALSE(scanner.ScanInProgress());
}

TEST_F(ScannerTest, MissingScannerIsRetriedQuietlyAndLoggedOnlyWhenItWasActive) {
    device.SetAbsent(true);
    scanner.ScannerTick();
    // The second tick tries again. Neither attempt is logged, as the scanner was not active before
    // and its state has not changed.
    scanner.ScannerTick();
    scanner.ScannerTriggerDown();
    EXPECT_EQ(scanner.GetScannerStatus().scannerInactive, 1);
    EXPECT_FALSE(scanner.ScanInProgress()) << "Enter with no scanner starts nothing";
    EXPECT_FALSE(store->LogHas("Scanner is not active"));

    device.SetAbsent(false);
    scanner.ScannerTick();
    EXPECT_TRUE(store->LogHas("Scanner is active"));
    EXPECT_EQ(device.ReadsRequested(), 1) << "one label read armed at open";
    // Makes the next opening fail halfway, after the device itself has opened. The scanner has to
    // be closed first, because only a closed one is opened by a tick.
    device.SetBufferUnavailable(true);
    scanner.CloseScanner();
    scanner.ScannerTick();
    EXPECT_EQ(scanner.GetScannerStatus().scannerInactive, 1);
    EXPECT_FALSE(device.IsOpen()) << "a half-opened scanner is closed again";
    // The last line is still the one from the successful opening, so neither the close nor the
    // failed attempt wrote to the maintenance log.
    EXPECT_EQ(store->MaintLines().back(), "Scanner is active") << "closed scanners fail to open quietly";
}

class LoadingBayScannerTest : public ScannerTest {
  protected:
    // Customer code 13 turns on the choice of loading bays. It goes through the constructor
    // because the store is built from the options.
    LoadingBayScannerTest() : ScannerTest(13) {}
};

TEST_F(LoadingBayScannerTest, NumbersOneToTwelveChooseALoadingBay) {
    const int index = ShowVehicle();
    for (const char* label : {"1", "12", "7"}) scanner.NewBarcodeRead(label);
    EXPECT_EQ(site.bays, (std::vector<int>{1, 12, 7}));
    // A label that chooses a bay is used up by that and does not become the last barcode.
    EXPECT_FALSE(scanner.GetLastBarcode().used);
    // The first number past the range is an ordinary label again: it leaves the bays alone and
    // becomes the shown vehicle's barcode.
    scanner.NewBarcodeRead("13");
    EXPECT_EQ(site.bays.size(), 3u);
    EXPECT_EQ(core::TextOf(store->Vehicles().GetRailCarData(index).barcode), "13");
}

}  // namespace
}  // namespace devices
