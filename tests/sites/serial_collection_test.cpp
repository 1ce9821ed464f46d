#include "sites/serial_collection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/tables/serial_numbers.h"
#include "devices/device_set.h"
#include "devices/scanner.h"
#include "platform/screens.h"
#include "program/menu_commands.h"
#include "tests/inventory/inventory_fixture.h"
#include "ui/dialogs/send_track_dialog.h"

namespace sites {
namespace {

namespace menu = program::menu;
using core::SerialNumberTable;

struct CollectionFixture : inventorytest::Fixture {
    SerialCollection& Collection() { return Device().SerialCollection(); }
    SerialNumberTable& Serials() { return Store().GetSerialNumbers(); }
    void Scan(const std::string& label) { Device().Devices().BarcodeScanner().NewBarcodeRead(label); }
    int Shown() { return Vehicles().Displayed().GetDisplayedVehicle().ownIndex; }
    std::vector<std::string> SerialsOf(int vehicle) {
        std::vector<std::string> texts;
        const core::SerialNumberRecord record = Serials().GetSerialNumberData(vehicle);
        for (int slot = 0; slot < core::kSerialSlots; ++slot) {
            if (record.slotUsed[slot] != core::kSerialSlotFree) {
                texts.emplace_back(SerialNumberTable::SlotText(record, slot));
            }
        }
        return texts;
    }
    int TrackCount() {
        int n = 0;
        for (int i = 0; i < core::kTrackCount; ++i) n += Tracks().GetTrackData(i).inUse == 1 ? 1 : 0;
        return n;
    }
};

TEST(SerialCollectionTest, ACollectionRunsOnItsOwnTrackWhichASecondStartReuses) {
    CollectionFixture f;
    const int tracksBefore = f.TrackCount();
    ASSERT_TRUE(f.Device().RunMenuCommand(menu::kStartCollectingSerials));
    EXPECT_EQ(f.SlotName(0), "-Serial #-");
    EXPECT_EQ(f.SlotName(1), "");
    const int track = f.TrackIndex("-Serial #-");
    ASSERT_NE(track, -1);
    EXPECT_EQ(f.TrackCount(), tracksBefore + 1);
    EXPECT_EQ(f.Track("-Serial #-").orientation, 0) << "no orientation";
    EXPECT_EQ(f.Track("-Serial #-").useSpots, 0) << "no spots";
    EXPECT_EQ(f.Active().lastTrackUsed, 0);

    // The vehicles read go onto the collection track; each scanned label is one of its serial numbers.
    f.Read(f.Railcar("UP", 101));
    f.clock.AdvanceMs(5000);
    const std::uint32_t scanTime = platform::LocalStamp32(f.clock);
    f.Scan("SN-0001");
    f.Scan("SN-0002");
    f.Read(f.Railcar("UP", 102));
    f.Scan("SN-0003");
    EXPECT_EQ(f.NumbersOn("-Serial #-"), (std::vector<std::string>{"101", "102"}));
    const std::vector<int> cars = f.OnTrack("-Serial #-");
    ASSERT_EQ(cars.size(), 2u);
    EXPECT_EQ(f.SerialsOf(cars[0]), (std::vector<std::string>{"SN-0001", "SN-0002"}));
    EXPECT_EQ(f.SerialsOf(cars[1]), (std::vector<std::string>{"SN-0003"}));
    const core::SerialNumberRecord first = f.Serials().GetSerialNumberData(cars[0]);
    EXPECT_EQ(first.slotUsed[0], core::kSerialSlotScanned);
    EXPECT_EQ(first.readTime[0], scanTime) << "taken at the clock's time";
    EXPECT_EQ(f.shell.CurrentScreen(), platform::kSerialScreen);

    // Ended (no transmission asked for) and started again: the same track, its vehicles kept.
    f.shell.QueueAnswer(platform::BoxResult::No);
    ASSERT_TRUE(f.Device().RunMenuCommand(menu::kEndSerialCollecting));
    EXPECT_EQ(f.SlotName(0), "");
    ASSERT_TRUE(f.Device().RunMenuCommand(menu::kStartCollectingSerials));
    EXPECT_EQ(f.TrackIndex("-Serial #-"), track);
    EXPECT_EQ(f.TrackCount(), tracksBefore + 1);
    f.Read(f.Railcar("UP", 103));
    EXPECT_EQ(f.NumbersOn("-Serial #-"), (std::vector<std::string>{"101", "102", "103"}));
}

TEST(SerialCollectionTest, AStartTakesNoSlotFromAnOpenTrackInventory) {
    struct Case {
        const char* what;
        const char* slot1;
        const char* slot2;
        bool starts;
    };
    const Case cases[] = {
        {"an inventory open in slot 1", "K9", "", false},
        {"an inventory open in slot 2", "", "A1", false},
        {"both open", "K9", "A1", false},
        {"slot 2 marked free", "", "none", true},
        {"a collection running: it goes on", "-Serial #-", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollectionFixture f;
        inventory::ActiveTracks active = f.Active();
        core::SetText(active.trackName[0], c.slot1);
        core::SetText(active.trackName[1], c.slot2);
        f.Inventory().SetActiveTracks(active);

        ASSERT_TRUE(f.Device().RunMenuCommand(menu::kStartCollectingSerials));
        EXPECT_EQ(f.SlotName(0), c.starts ? "-Serial #-" : c.slot1);
        EXPECT_EQ(f.SlotName(1), c.slot2);
        EXPECT_EQ(f.TrackIndex("-Serial #-") != -1, c.starts);
    }
}

TEST(SerialCollectionTest, AScannedNumberTheVehicleHasIsIgnoredAndTheFortyFirstIsRefused) {
    CollectionFixture f;
    f.Read(f.Railcar("UP", 7));
    const int car = f.Shown();
    ASSERT_GE(car, 0);
    for (int i = 0; i < 40; ++i) f.Scan("S" + std::to_string(i));
    EXPECT_EQ(f.SerialsOf(car).size(), 40u);
    EXPECT_TRUE(f.shell.Boxes().empty());

    // The same text again: nothing stored, nothing shown, nothing saved.
    const core::SerialNumberRecord before = f.Serials().GetSerialNumberData(car);
    const std::string fileBefore = f.Store().GetJournaledFiles().PendingImage("serialdata.ads");
    f.clock.AdvanceMs(60000);
    f.Scan("S39");
    const core::SerialNumberRecord after = f.Serials().GetSerialNumberData(car);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_TRUE(f.shell.Boxes().empty()) << "a duplicate shows nothing";
    EXPECT_TRUE(f.Store().GetJournaledFiles().PendingImage("serialdata.ads") == fileBefore) << "nor saves it";

    // A forty-first number is refused with the scan's message.
    f.Scan("S40");
    ASSERT_EQ(f.shell.Boxes().size(), 1u);
    EXPECT_EQ(f.shell.Boxes()[0].caption, "Serial Number Scan");
    EXPECT_EQ(f.shell.Boxes()[0].text,
              "You cannot add another serial number to the rail car record.  Please delete one and try again.");
    EXPECT_EQ(f.Serials().FindDuplicateSerialNumberData(car, "S40"), -1);

    // One deleted makes room again, in the freed slot.
    core::SerialNumberRecord record = f.Serials().GetSerialNumberData(car);
    SerialNumberTable::FreeSlot(record, 12);
    f.Serials().UpdateSerialNumberData(car, record);
    f.Scan("S40");
    EXPECT_EQ(f.Serials().FindDuplicateSerialNumberData(car, "S40"), 12);
    EXPECT_EQ(f.shell.Boxes().size(), 1u);
}

TEST(SerialCollectionTest, AScanGoesToTheOpenEditDialogsVehicleAndNowhereWithoutAVehicle) {
    CollectionFixture f;
    f.Scan("NOBODY");  // no vehicle shown
    EXPECT_FALSE(f.Serials().AnySerialNumbers());
    EXPECT_EQ(f.shell.CurrentScreen(), platform::kBarcodeScreen);

    f.Read(f.Railcar("UP", 1));
    const int first = f.Shown();
    f.Read(f.Railcar("UP", 2));
    const int second = f.Shown();
    f.Collection().SetEditDialogVehicle(first);
    const std::uint64_t scans = f.Collection().ScanCount();
    f.Scan("FOR-FIRST");
    f.Collection().SetEditDialogVehicle(-1);
    f.Scan("FOR-SECOND");
    EXPECT_EQ(f.SerialsOf(first), std::vector<std::string>{"FOR-FIRST"});
    EXPECT_EQ(f.SerialsOf(second), std::vector<std::string>{"FOR-SECOND"});
    EXPECT_EQ(f.Collection().ScanCount(), scans + 2) << "each stored scan tells an open dialog";
}

TEST(SerialCollectionTest, AVehicleReadAgainKeepsItsNumbersAndANewOneInAFreedPlaceHasNone) {
    CollectionFixture f;
    f.Read(f.Railcar("UP", 1));
    const int a = f.Shown();
    f.Scan("SN-A");
    f.Read(f.Railcar("UP", 2));
    const int b = f.Shown();
    f.Scan("SN-B");

    // A deleted (as "Delete Tag Data" does): the next new vehicle takes its record, without its numbers.
    ASSERT_EQ(f.Vehicles().DeleteRailCarData(a, true), 0);
    f.Read(f.Railcar("UP", 3));
    ASSERT_EQ(f.Shown(), a);
    EXPECT_TRUE(f.SerialsOf(a).empty()) << "a deleted vehicle's serial numbers passed to a new one";

    // B read again is renewed at the lowest free record and its numbers go with it.
    ASSERT_EQ(f.Vehicles().DeleteRailCarData(a, true), 0);
    f.Read(f.Railcar("UP", 2));
    ASSERT_EQ(f.Shown(), a);
    EXPECT_EQ(f.SerialsOf(a), std::vector<std::string>{"SN-B"});
    EXPECT_TRUE(f.SerialsOf(b).empty());
    f.Read(f.Railcar("UP", 4));
    EXPECT_EQ(f.Shown(), b);
    EXPECT_TRUE(f.SerialsOf(b).empty());
}

TEST(SerialCollectionTest, TheEndOffersTheTransmissionAsTheTrackIsSetUp) {
    struct Case {
        const char* what;
        bool vehicle;
        bool sendEmpty;
        bool autoSend;
        platform::BoxResult answer;
        bool asked;
        bool dialogOpened;
        bool sent;
    };
    using platform::BoxResult;
    const Case cases[] = {
        {"vehicles, asked, No", true, false, false, BoxResult::No, true, false, false},
        {"vehicles, asked, Yes opens the send dialog", true, false, false, BoxResult::Yes, true, true, false},
        {"vehicles, sent automatically", true, false, true, BoxResult::No, false, false, true},
        {"empty track: nothing", false, false, false, BoxResult::Yes, false, false, false},
        {"empty track that sends empty tracks: asked", false, true, false, BoxResult::Yes, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollectionFixture f;
        ASSERT_TRUE(f.Device().RunMenuCommand(menu::kStartCollectingSerials));
        const int track = f.TrackIndex("-Serial #-");
        core::TrackRecord setup = f.Tracks().GetTrackData(track);
        setup.sendEmptyTrack = c.sendEmpty ? 1 : 0;
        setup.autoSend = c.autoSend ? 1 : 0;
        f.Tracks().UpdateTrackData(track, setup, core::Saving::Now);
        if (c.vehicle) f.Read(f.Railcar("UP", 5));
        f.shell.ClearBoxes();
        f.shell.QueueAnswer(c.answer);
        f.shell.QueueAnswer("Cancel");  // the send dialog, when it opens
        ASSERT_TRUE(f.Device().RunMenuCommand(menu::kEndSerialCollecting));

        EXPECT_EQ(f.SlotName(0), "") << "no longer active";
        const auto boxes = f.shell.Boxes();
        const bool asked = !boxes.empty() && boxes[0].text == "Do you want to transmit the serial numbers?";
        EXPECT_EQ(asked, c.asked);
        if (asked) {
            EXPECT_EQ(boxes[0].caption, "End Serial Number Collection");
        }
        bool opened = false;
        for (const auto& dialog : f.shell.Dialogs()) opened |= dialog.request.name == ui::kSendTrackDialogName;
        EXPECT_EQ(opened, c.dialogOpened);
        EXPECT_EQ(f.T94Written(track), c.sent ? 1 : 0);
    }
}

}  // namespace
}  // namespace sites
