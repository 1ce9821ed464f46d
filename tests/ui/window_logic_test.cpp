#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"
#include "inventory/inventory.h"
#include "tests/ui/screen_fixture.h"
#include "ui/window/menu_bar.h"
#include "ui/window/popup_menus.h"
#include "ui/window/tap_handling.h"

namespace {

using uitest::ScreenFixture;

// A point in the body of the screen, above the soft buttons, which the table below taps at y 227
// to 263.
constexpr int kBodyX = 120;
constexpr int kBodyY = 150;

// The plainest state: a screen with its menu button drawn, and no vehicle, track, scanner or GPS
// set. A test adds just what it is about; readIdle keeps its default and is cleared only by the
// read display test.
ui::TapState Idle(int screen) {
    ui::TapState state;
    state.currentScreen = screen;
    state.shown.menuButtonShown = true;
    return state;
}

TEST(TapScreenChangeTest, TapsWalkTheScreensThatHaveSomethingToShow) {
    // No vehicle, no spotted track, no scanner, no GPS: About and active tracks only.
    ui::TapState state = Idle(ui::kAboutScreen);
    EXPECT_EQ(ui::NextScreenOnTap(state), ui::kActiveTracksScreen);
    state.currentScreen = ui::kActiveTracksScreen;
    EXPECT_EQ(ui::NextScreenOnTap(state), ui::kAboutScreen);

    // Each row gives a starting screen, what is available and the screen expected next, by number.
    // A screen with nothing to show is passed over: from 4 a spotted track leads to 5, but with
    // only the scanner open the tap goes on to 6. From 7, and from the locomotive screen 8, the
    // walk returns to 0.
    const struct {
        const char* name;
        int from;
        bool vehicle, spots, barcode, gps, serial;
        int to;
    } cases[] = {
        {"vehicle shown", 0, true, false, false, false, false, 1},
        {"tag fields next", 1, true, false, false, false, false, 2},
        {"spotted track", 4, false, true, false, false, false, 5},
        {"scanner open", 5, false, true, true, false, false, 6},
        {"no spots, scanner", 4, false, false, true, false, false, 6},
        {"GPS switch", 6, false, false, true, true, false, 7},
        {"after GPS", 7, false, false, false, true, false, 0},
        {"serial collection skips active tracks", 3, true, false, true, false, true, 6},
        {"dynamic locomotive screen wraps", 8, true, false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        ui::TapState s = Idle(c.from);
        s.hasDisplayedVehicle = c.vehicle;
        s.barcodeFeature = c.barcode;
        s.gpsSwitch = c.gps;
        // A spotted track takes two settings in the same slot: the name and its useSpots flag.
        if (c.spots) {
            core::SetText(s.activeTracks.trackName[0], "S7");
            s.activeTracks.useSpots[0] = 1;
        }
        // Collecting serial numbers is marked by this text in the first track's name, not by a
        // flag of its own. It overwrites the name set for spots, which does no harm as no row asks
        // for both.
        if (c.serial) core::SetText(s.activeTracks.trackName[0], "-Serial #-");
        EXPECT_EQ(ui::NextScreenOnTap(s), c.to) << c.name;
    }
}

TEST(TapScreenChangeTest, TapThatEndsAReadDisplayKeepsTheScreen) {
    ui::TapState state = Idle(ui::kActiveTracksScreen);
    // With the read display still up, the tap is used to end it. The same screen with an idle
    // reader leads to the About screen in the test above, so this flag alone makes the difference.
    state.readIdle = false;
    EXPECT_EQ(ui::DecideTap(kBodyX, kBodyY, state).screen, ui::kActiveTracksScreen);
    state.currentScreen = ui::kTagScreen;  // kept even without a vehicle: only the read display ends
    EXPECT_EQ(ui::DecideTap(kBodyX, kBodyY, state).screen, ui::kTagScreen);
}

TEST(TapDecisionTest, SoftButtonsAnswerOnlyWhenDrawnAndOnTheirScreens) {
    ui::TapState vehicle = Idle(ui::kTagScreen);
    vehicle.shown = {true, true, true};
    vehicle.hasDisplayedVehicle = true;
    // The points sit on or next to the edges. Skip spot is hit at both (167, 227) and (223, 263),
    // so its corners belong to it; the menu button starts at x 91, as 90 already misses. On serial
    // screen 3 the menu area is wider: 41 is inside and 198 outside. The last of the three flags
    // stands for skip spot, and clearing it turns a tap within that button into a change of
    // screen. A tap at y 268 does nothing at all.
    const struct {
        const char* name;
        int x, y, screen;
        ui::SoftButtonFlags shown;
        ui::TapAction action;
    } cases[] = {
        {"skip spot, corner included", 223, 263, 1, {true, true, true}, ui::TapAction::SkipSpot},
        {"skip spot on tag fields", 167, 227, 2, {true, true, true}, ui::TapAction::SkipSpot},
        {"skip spot not drawn", 200, 240, 1, {true, true, false}, ui::TapAction::ChangeScreen},
        {"switch track", 15, 227, 1, {true, true, true}, ui::TapAction::SwitchTrack},
        {"switch track on the loco screen", 40, 240, 8, {true, true, true}, ui::TapAction::ChangeScreen},
        {"menu", 91, 227, 1, {true, true, true}, ui::TapAction::PopupMenu},
        {"just outside menu", 90, 227, 4, {true, false, false}, ui::TapAction::ChangeScreen},
        {"menu before any paint drew it", 119, 245, 4, {false, false, false}, ui::TapAction::ChangeScreen},
        {"serial menu area widened", 41, 263, 3, {true, false, false}, ui::TapAction::SerialEdit},
        {"serial menu area ends", 198, 240, 3, {true, false, false}, ui::TapAction::ChangeScreen},
        {"below the client area", 120, 268, 4, {true, false, false}, ui::TapAction::None},
    };
    for (const auto& c : cases) {
        // Every row starts from the same state with a displayed vehicle, so only the screen, the
        // drawn buttons and the point differ between rows.
        ui::TapState s = vehicle;
        s.currentScreen = c.screen;
        s.shown = c.shown;
        EXPECT_EQ(ui::DecideTap(c.x, c.y, s).action, c.action) << c.name;
    }
    // Only the customer code differs from the state the table started from; with 13 a tap in the
    // body gives an action of its own.
    ui::TapState site = vehicle;
    site.customerCode = 13;
    EXPECT_EQ(ui::DecideTap(kBodyX, kBodyY, site).action, ui::TapAction::SiteEdition);
}

// Keeps the order and the zeros, which stand between groups of commands, so a comparison also
// covers the grouping.
std::vector<int> Ids(const std::vector<ui::PopupItem>& items) {
    std::vector<int> ids;
    for (const ui::PopupItem& item : items) ids.push_back(item.id);
    return ids;
}

std::vector<int> PopupIds(ScreenFixture& f, int screen) { return Ids(ui::PopupMenuItems(f.Sources(screen))); }

// Goes from no track to one, to two, and then to serial collection in the same fixture. Item 1000
// is offered with no track or one, and is gone once both slots are taken.
TEST(PopupMenuTest, TrackItemsFollowTheActiveTracks) {
    ScreenFixture f;
    EXPECT_EQ(PopupIds(f, ui::kAboutScreen), (std::vector<int>{1000, 1026})) << "no track";
    EXPECT_EQ(PopupIds(f, ui::kActiveTracksScreen), (std::vector<int>{1000, 1011, 1013, 1014}));

    f.StartTracks("A1");
    EXPECT_EQ(PopupIds(f, ui::kAboutScreen), (std::vector<int>{1000, 0, 1001, 0, 1002})) << "one track";
    const std::vector<ui::PopupItem> one = ui::PopupMenuItems(f.Sources(ui::kAboutScreen));
    EXPECT_EQ(one[2].text, "End Track A1's Inventory");

    f.StartTracks("", "B2");
    // Names the second slot directly in the active tracks record. The menu then has two end
    // commands, 1001 for the first slot and 1009 for the second, and the text of 1009 must carry
    // the second name.
    inventory::ActiveTracks active = f.Inventory().GetActiveTracks();
    core::SetText(active.trackName[1], "B2");
    f.Inventory().SetActiveTracks(active);
    const std::vector<ui::PopupItem> two = ui::PopupMenuItems(f.Sources(ui::kActiveTracksScreen));
    EXPECT_EQ(Ids(two), (std::vector<int>{1001, 1009, 0, 1002, 0, 1011, 1013, 1014})) << "two tracks";
    EXPECT_EQ(two[1].text, "End Track B2's Inventory");

    // Puts the serial marker in the first slot and clears the second, so the marker is the only
    // name left. The About screen then offers 1027 in place of the track commands, while the
    // active tracks screen gives the same groups as for one ordinary track.
    active = f.Inventory().GetActiveTracks();
    core::SetText(active.trackName[0], "-Serial #-");
    std::memset(active.trackName[1], 0, sizeof active.trackName[1]);
    f.Inventory().SetActiveTracks(active);
    EXPECT_EQ(PopupIds(f, ui::kAboutScreen), (std::vector<int>{1027, 0, 1002})) << "serial numbers collected";
    EXPECT_EQ(PopupIds(f, ui::kActiveTracksScreen), (std::vector<int>{1000, 0, 1001, 0, 1002, 0, 1011, 1013, 1014}))
        << "the active tracks screen treats the marker as a track";
}

TEST(PopupMenuTest, DisplayedVehicleItems) {
    ScreenFixture f;
    f.StartTracks("S7", {}, 'Y');
    f.Read(f.Railcar("UP", 1));
    f.Read(f.Railcar("UP", 2));
    EXPECT_EQ(PopupIds(f, ui::kTagScreen),
              (std::vector<int>{1000, 0, 1001, 0, 1002, 0, 1003, 0, 1010, 0, 1008, 1023, 1006, 1005, 0, 1007}))
        << "last vehicle of a spotted track";

    core::RailVehicleRecord shown = f.Vehicles().Displayed().GetDisplayedVehicle();
    shown.tag.formatCode = 37;  // a dynamic locomotive
    f.Vehicles().Displayed().SetDisplayedVehicle(shown, false);
    EXPECT_EQ(PopupIds(f, ui::kTagScreen).front(), 1016);
    EXPECT_EQ(PopupIds(f, ui::kLocoDynamicScreen).front(), 1011);

    core::BluetoothTagSetup bluetooth = f.Settings().GetBluetoothTagSetup();
    bluetooth.enabled = 1;
    f.Settings().UpdateBluetoothTagSetup(bluetooth);
    core::NetworkTagSetup network = f.Settings().GetNetworkTagSetup();
    network.enabled = 1;
    f.Settings().UpdateNetworkTagSetup(network);
    const std::vector<ui::PopupItem> items = ui::PopupMenuItems(f.Sources(ui::kTagFieldsScreen));
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(Ids({items.end() - 4, items.end()}), (std::vector<int>{1007, 0, 1028, 1029}));
    EXPECT_EQ(items[items.size() - 2].text, "Send Tag via Bluet0 oth");
}

// A screen's popup leaves out the command for that screen: 1012 is missing on active tracks, 1013
// on spots and 1014 on the barcode screen. The serial screen has no popup items.
TEST(PopupMenuTest, OtherScreensOfferTheOtherScreens) {
    ScreenFixture f;
    EXPECT_EQ(PopupIds(f, ui::kSpotScreen), (std::vector<int>{1011, 1012, 1014}));
    EXPECT_EQ(PopupIds(f, ui::kBarcodeScreen), (std::vector<int>{1011, 1012, 1013}));
    EXPECT_EQ(PopupIds(f, ui::kGpsScreen), (std::vector<int>{1011, 1012, 1013, 1014}));
    EXPECT_TRUE(PopupIds(f, ui::kSerialScreen).empty());
    // The options go in through the constructor, hence the second fixture. With BluetoothGps set,
    // 1017 is added after the other screens' commands.
    core::OptionsRecord options = core::DefaultOptionsRecord();
    options.BluetoothGps = 1;
    ScreenFixture gps(options);
    EXPECT_EQ(PopupIds(gps, ui::kSpotScreen), (std::vector<int>{1011, 1012, 1014, 1017}));
    EXPECT_EQ(PopupIds(gps, ui::kActiveTracksScreen).back(), 1017);
}

TEST(MenuBarTest, TagLogItemOnlyInItsEditionAndLockItemGreyedWithoutAPassword) {
    // Returns a pointer into the vector it was given, or null if no menu has the id. The vector
    // must outlive the pointer, so the menus are kept in named variables rather than passed as
    // temporaries.
    auto find = [](const std::vector<ui::MenuBarMenu>& menus, int id) -> const ui::MenuBarItem* {
        for (const ui::MenuBarMenu& menu : menus) {
            for (const ui::MenuBarItem& item : menu.items) {
                if (item.id == id) return &item;
            }
        }
        return nullptr;
    };
    // The first argument is the edition, the second whether a password is set. Without a password
    // the lock item is still present but disabled, whereas the tag log item is absent from edition
    // 1 altogether.
    const std::vector<ui::MenuBarMenu> generic = ui::MenuBarMenus(1, false);
    ASSERT_EQ(generic.size(), 4u);
    EXPECT_EQ(generic[0].title, "File");
    EXPECT_EQ(generic[3].title, "View");
    EXPECT_EQ(find(generic, ui::kSendDwqxTagLogCommand), nullptr);
    ASSERT_NE(find(generic, ui::kLockSetupCommand), nullptr);
    EXPECT_FALSE(find(generic, ui::kLockSetupCommand)->enabled);
    const std::vector<ui::MenuBarMenu> tagLog = ui::MenuBarMenus(4, true);
    ASSERT_NE(find(tagLog, ui::kSendDwqxTagLogCommand), nullptr);
    EXPECT_TRUE(find(tagLog, ui::kLockSetupCommand)->enabled);
}

}  // namespace
