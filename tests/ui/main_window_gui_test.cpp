#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/scheduler.h"
#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "devices/device_set.h"
#include "devices/rf_reader.h"
#include "inventory/inventory.h"
#include "platform/clock.h"
#include "platform/simulated_rfid.h"
#include "platform/ui_events.h"
#include "tags/raw_read_queue.h"
#include "tags/tag_format.h"
#include "tests/inventory/inventory_fixture.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/window/popup_menus.h"
#include "ui/window/rf_reader_inputs.h"

namespace {

using uitest::WindowFixture;

// Unscaled client pixels, which TapAt turns into the middle of the scaled pixel: at scale 2, x 120
// becomes 241. The body point lies clear of the soft buttons, the menu point on the Menu button.
constexpr int kBodyX = 120;
constexpr int kBodyY = 150;
constexpr int kMenuX = 119;
constexpr int kMenuY = 245;

// A zero timer fires when an event loop next runs, here the loop of the box being opened. It must
// be armed before the call that opens the box, as that call returns only once the box is answered.
void WhenOpen(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

// Runs the step once the pop-up menu is up (the test's events are delivered before the menu's loop runs).
void WhenPopupOpen(WindowFixture& f, std::function<void(QMenu&)> step) {
    // The timer has no parent and deletes itself when done. It looks every 5 ms and gives up at
    // the 400th try, after about two seconds, without running the step; callers therefore set a
    // flag in the step and check it. The count is held by pointer because the lambda's own
    // captures are const.
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, &f, step] {
        QMenu* menu = f.window->OpenPopup();
        if (!menu && ++*tries < 400) return;
        // Stopped before the step, which may run events itself, so that the step cannot be entered
        // twice.
        poll->stop();
        poll->deleteLater();
        if (menu) step(*menu);
    });
    poll->start(5);
}

struct Shown {
    std::string text;
    bool enabled;
    // Lets whole menus be compared as vectors and single items be found with std::find; both text
    // and greying must match.
    bool operator==(const Shown&) const = default;
};

// The pop-up menu the Menu button opens, as shown, closed again without a choice.
std::vector<Shown> PopupAfterMenuTap(WindowFixture& f) {
    std::vector<Shown> shown;
    bool opened = false;
    // Armed before the tap, which stays in the menu's loop until the step closes the menu. By the
    // time TapAt returns, the locals captured here are filled.
    WhenPopupOpen(f, [&](QMenu& menu) {
        opened = true;
        for (QAction* action : menu.actions()) {
            // Separators are left out, as they are in the lists the tests compare with.
            if (!action->isSeparator()) shown.push_back({action->text().toStdString(), action->isEnabled()});
        }
        menu.close();
    });
    f.TapAt(kMenuX, kMenuY);
    EXPECT_TRUE(opened) << "the Menu button opens the pop-up menu";
    return shown;
}

TEST(MainWindowTapTest, WithoutAVehicleTapsGoFromAboutToActiveTracksAndBack) {
    WindowFixture f;
    ASSERT_EQ(f.Screen(), 0);
    // 240 client pixels at scale 2.
    EXPECT_EQ(f.window->Screen().width(), 480) << "drawn at scale 2";
    f.TapAt(kBodyX, kBodyY);
    EXPECT_EQ(f.Screen(), 4);
    EXPECT_EQ(f.ScreenTexts().front(), "Active Track 1");
    f.TapAt(kBodyX, kBodyY);
    EXPECT_EQ(f.Screen(), 0);
    EXPECT_EQ(f.ScreenTexts().front(), "Vantrel");
}

TEST(MainWindowTapTest, NoTagReadIsDismissedByOneTapAndTheNextChangesTheScreen) {
    WindowFixture f;
    f.TapAt(kBodyX, kBodyY);
    ASSERT_EQ(f.Screen(), 4);
    f.handheld.readDisplay = ui::ReadDisplay::NoTag;
    // The read display takes the place of the screen's texts while the screen number stays 4, so
    // ending it brings the same screen back.
    EXPECT_EQ(f.ScreenTexts(), std::vector<std::string>{"No Tag Read"});
    f.TapAt(kBodyX, kBodyY);
    EXPECT_EQ(f.handheld.readDisplay, ui::ReadDisplay::None);
    EXPECT_EQ(f.Screen(), 4) << "the tap only ended the read display";
    EXPECT_EQ(f.ScreenTexts().front(), "Active Track 1");
    f.TapAt(kBodyX, kBodyY);
    EXPECT_EQ(f.Screen(), 0);
}

TEST(MainWindowPopupTest, MenuButtonShowsTheScreensMenuAndRunsTheChoice) {
    WindowFixture f;
    // No track: a track inventory or a serial-number collection can be started.
    EXPECT_EQ(PopupAfterMenuTap(f),
              (std::vector<Shown>{{"Start Track Inventory", true}, {"Start Collecting Serial #s", true}}));

    f.TapAt(kBodyX, kBodyY);
    ASSERT_EQ(f.Screen(), 4);
    bool chosen = false;
    WhenPopupOpen(f, [&](QMenu& menu) {
        QAction* spot = menu.findChild<QAction*>("command:1013");
        ASSERT_NE(spot, nullptr);
        EXPECT_EQ(spot->text(), "Display Last Spot Tag");
        chosen = true;
        menu.setActiveAction(spot);
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    f.TapAt(kMenuX, kMenuY);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(f.Screen(), 5) << "the chosen command ran";
}

// The pop-up menus as the program's state changes them, as the window shows them: the model's items, in
// order, greyed where this program cannot run the command yet.
TEST(MainWindowPopupTest, MenusFollowTheState) {
    WindowFixture f;
    auto expected = [&]() {
        std::vector<Shown> shown;
        for (const ui::PopupItem& item : ui::PopupMenuItems(f.window->Logic().Sources())) {
            if (!item.IsSeparator()) shown.push_back({item.text, f.window->Logic().CommandAvailable(item.id)});
        }
        return shown;
    };
    auto readTag = [&](const std::vector<std::uint8_t>& bytes) {
        f.clock.AdvanceMs(3000);
        tags::RawTagRead read{};
        read.inUse = 1;
        read.source = 12;
        read.encoding = 4;
        read.readTime = platform::LocalStamp32(f.clock);
        std::copy(bytes.begin(), bytes.end(), read.data);
        read.length = static_cast<std::int32_t>(bytes.size());
        ASSERT_NE(f.device->RawReads().AddMessageRFComm(read), std::nullopt);
        f.device->Tick();
    };
    const std::vector<Shown> none = PopupAfterMenuTap(f);
    EXPECT_EQ(none, expected());

    readTag(inventorytest::TrackTagBytes('N', 1, "A1"));
    const std::vector<Shown> one = PopupAfterMenuTap(f);
    EXPECT_EQ(one, expected());
    EXPECT_NE(std::find(one.begin(), one.end(), Shown{"End Track A1's Inventory", true}), one.end());

    readTag(inventorytest::TrackTagBytes('N', 2, "B2"));
    const std::vector<Shown> two = PopupAfterMenuTap(f);
    EXPECT_EQ(two, expected());
    EXPECT_NE(std::find(two.begin(), two.end(), Shown{"End Track B2's Inventory", true}), two.end());
    EXPECT_EQ(std::find(two.begin(), two.end(), Shown{"Start Track Inventory", true}), two.end());

    const tags::EncodeResult car = tags::EncodeTagData(f.device->Formats().GetTagFormatData(0),
                                                       {{"Equipment Initial", "UP"}, {"Car Number", "1"}});
    ASSERT_TRUE(car.ok);
    readTag({car.tag.values.begin(), car.tag.values.end()});
    core::RailVehicleRecord shown = f.device->Store().GetVehicles().Displayed().GetDisplayedVehicle();
    shown.tag.formatCode = 37;  // a dynamic locomotive's data
    f.device->Store().GetVehicles().Displayed().SetDisplayedVehicle(shown, false);
    core::BluetoothTagSetup bluetooth = f.device->Store().GetSettings().GetBluetoothTagSetup();
    bluetooth.enabled = 1;
    f.device->Store().GetSettings().UpdateBluetoothTagSetup(bluetooth);
    core::NetworkTagSetup network = f.device->Store().GetSettings().GetNetworkTagSetup();
    network.enabled = 1;
    f.device->Store().GetSettings().UpdateNetworkTagSetup(network);
    const std::vector<Shown> vehicle = PopupAfterMenuTap(f);
    EXPECT_EQ(vehicle, expected());
    ASSERT_FALSE(vehicle.empty());
    EXPECT_EQ(vehicle.front(), (Shown{"Display All Dynamic Tag Data", true}));
    EXPECT_EQ(vehicle.back(), (Shown{"Send Tag via Network", true}));

    inventory::ActiveTracks active = f.device->Inventory().GetActiveTracks();
    core::SetText(active.trackName[0], "-Serial #-");
    std::memset(active.trackName[1], 0, sizeof active.trackName[1]);
    f.device->Inventory().SetActiveTracks(active);
    const std::vector<Shown> serial = PopupAfterMenuTap(f);
    EXPECT_EQ(serial, expected());
    EXPECT_NE(std::find(serial.begin(), serial.end(), Shown{"End Serial Number Collecting", true}), serial.end());
}

// Searches the bar and its submenus; null when this edition has no such item.
QAction* MenuBarAction(WindowFixture& f, int id) {
    return f.window->Bar().findChild<QAction*>(QStringLiteral("command:%1").arg(id));
}

TEST(MainWindowMenuBarTest, TagLogEditionHasItsItemAndTheLockItemNeedsAPassword) {
    WindowFixture generic;
    EXPECT_EQ(MenuBarAction(generic, 40082), nullptr);
    ASSERT_NE(MenuBarAction(generic, 40074), nullptr);
    EXPECT_FALSE(MenuBarAction(generic, 40074)->isEnabled()) << "no setup password";
    QStringList titles;
    // The bar's own actions are the top-level menus, so their order is checked here, not their
    // items.
    for (QAction* menu : generic.window->Bar().actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"File", "Setup", "Inventory", "View"}));
    EXPECT_GT(generic.window->Bar().y(), generic.window->Screen().y()) << "the menu bar is at the bottom";

    WindowFixture tagLog(inventorytest::Fixture::EditionOptions(4));
    QAction* dwqx = MenuBarAction(tagLog, 40082);
    ASSERT_NE(dwqx, nullptr);
    EXPECT_EQ(dwqx->text(), "Send DWQX Tag Log");
    EXPECT_TRUE(dwqx->isEnabled());
}

TEST(MainWindowQuitTest, AnsweredNoLeavesEverythingRunningAndYesEndsTheProgram) {
    WindowFixture f;
    WhenOpen([&] {
        EXPECT_EQ(f.shell.OpenCaption(), "Quit Request");
        f.shell.Answer("No");
    });
    // Triggering blocks in the quit box until the armed step answers it, so the results can be
    // checked on the next line.
    MenuBarAction(f, 40015)->trigger();
    EXPECT_FALSE(f.device->Ended());
    EXPECT_FALSE(f.window->Ended());
    // The log must lack the line after No, so that finding it later proves that Yes wrote it.
    EXPECT_EQ(f.dir.Read("maint log.txt").find("Program closed"), std::string::npos);

    WhenOpen([&] { f.shell.Answer("Yes"); });
    MenuBarAction(f, 40015)->trigger();
    EXPECT_TRUE(f.device->Ended());
    EXPECT_TRUE(f.window->Ended());
    EXPECT_NE(f.dir.Read("maint log.txt").find("Program closed"), std::string::npos);
}

TEST(MainWindowKeyTest, TriggerAndScannerKeys) {
    WindowFixture f;
    for (const Qt::Key key : {Qt::Key_F13, Qt::Key_F15, Qt::Key_Space}) {
        QTest::keyPress(f.window.get(), key);
        QTest::keyRelease(f.window.get(), key);
    }
    EXPECT_EQ(f.handheld.triggerDowns, 3);
    EXPECT_EQ(f.handheld.triggerUps, 3);
    QTest::keyPress(f.window.get(), Qt::Key_Return);
    EXPECT_EQ(f.handheld.scannerDowns, 1);
    // keyPress sends plain presses without the auto-repeat mark, so both count even with no
    // release between them: 3 from the loop and 2 here make 5.
    QTest::keyPress(f.window.get(), Qt::Key_F13, Qt::NoModifier);
    QTest::keyPress(f.window.get(), Qt::Key_F13, Qt::NoModifier);  // held: the repeat is one press
    EXPECT_EQ(f.handheld.triggerDowns, 5) << "two presses sent";
}

}  // namespace

namespace {

// The program's RF reader (the simulator behind the real read cycle) on the window's trigger key.
TEST(MainWindowReadTest, TriggerKeyShowsReadingTagThenTheVehicleScreen) {
    // Declared before the fixture because locals are destroyed in reverse order and the window
    // keeps using these inputs until it is gone. The factory fills it during the fixture's
    // construction, once the device has started.
    std::unique_ptr<ui::RfReaderInputs> inputs;  // outlives the window
    WindowFixture f(core::DefaultOptionsRecord(), 1, [&inputs](program::Device& device) {
        inputs = std::make_unique<ui::RfReaderInputs>(device.Devices().RFReader());
        return inputs.get();
    });
    devices::RfReader& reader = f.device->Devices().RFReader();
    f.device->Devices().StartRFReader();

    QTest::keyPress(f.window.get(), Qt::Key_F13);
    EXPECT_EQ(f.ScreenTexts(), std::vector<std::string>{"Reading Tag"}) << "no tag in the field yet";

    const tags::EncodeResult car = tags::EncodeTagData(f.device->Formats().GetTagFormatData(0),
                                                       {{"Equipment Initial", "UP"}, {"Car Number", "4711"}});
    ASSERT_TRUE(car.ok);
    f.rfid.PresentTags({{car.tag.values.begin(), car.tag.values.end()}});
    // The reader thread reads the tag; the window's next tick takes it from the queue.
    for (int i = 0; i < 200 && (reader.RFReadState() != devices::kReadIdle || !f.device->RawReads().Empty()); ++i) {
        // Waits at most 200 rounds of 10 ms, about two seconds. The loop goes on while the reader
        // is busy or a read is still queued, since an idle reader may have left a tag that no Tick
        // has taken yet.
        QTest::qWait(10);
        f.device->Tick();
    }
    QTest::keyRelease(f.window.get(), Qt::Key_F13);
    EXPECT_EQ(f.Screen(), 1) << "the vehicle screen";
    const std::vector<std::string> texts = f.ScreenTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Railcar - 51");
    // The initial takes four places, hence two spaces between "UP" and the number.
    EXPECT_EQ(texts[1], "UP  4711");
}

}  // namespace

namespace {

TEST(MainWindowActivationTest, LosingTheFocusWritesInactiveToTheMaintenanceLogOnce) {
    uitest::WindowFixture f;
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->isActiveWindow(); }, 5000));
    EXPECT_EQ(f.dir.Read("maint log.txt").find("Inactive"), std::string::npos) << "gaining the focus is not logged";

    QWidget other;  // another program's window takes the focus
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.window->isActiveWindow(); }, 5000));
    const std::string log = f.dir.Read("maint log.txt");
    const std::size_t at = log.find("  Inactive\r\n");
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("Inactive", at + 3), std::string::npos) << "one line per deactivation: " << log;
}

}  // namespace

namespace {

TEST(MainWindowPaintTest, AnUnchangedScreenIsNotDrawnAgain) {
    WindowFixture f;
    ui::ScreenWidget& screen = f.window->Screen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.Paints() > 0; }, 5000)) << "painted once when shown";
    for (int i = 0; i < 5; ++i) f.device->Tick();  // past the start-up, which shows the devices started
    screen.Refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.Paints() > 1; }, 5000));
    QApplication::processEvents();
    int painted = screen.Paints();
    for (int i = 0; i < 5; ++i) {
        f.device->Tick();
        screen.Refresh();
        f.device->Shell().Repaint();  // a repaint asked for, as the program asks for one, on an unchanged screen
        QApplication::processEvents();
    }
    EXPECT_EQ(screen.Paints(), painted) << "ticks and repaint requests on an unchanged screen";

    f.TapAt(kBodyX, kBodyY);  // About -> Active Tracks
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.Paints() > painted; }, 5000)) << "the changed screen is drawn";
    QApplication::processEvents();
    painted = screen.Paints();
    screen.Refresh();
    QApplication::processEvents();
    EXPECT_EQ(screen.Paints(), painted) << "and not again";
}

// The window's own timer drives the ticks here (the clock is the test's and stands still).
TEST(MainWindowTimerTest, TheTimerSleepsWhileNothingCanHappenAndAKeyOrADeviceEventWakesIt) {
    std::unique_ptr<ui::RfReaderInputs> inputs;  // outlives the window
    WindowFixture f(core::DefaultOptionsRecord(), 1, [&inputs](program::Device& device) {
        inputs = std::make_unique<ui::RfReaderInputs>(device.Devices().RFReader());
        return inputs.get();
    });
    devices::RfReader& reader = f.device->Devices().RFReader();
    f.window->StartTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->SleepingTicks() > 0; }, 3000)) << "asleep after the start";
    EXPECT_GE(f.device->Scheduler().StartUpState(), comm::kDevicesStarted) << "the devices were started first";

    QTest::keyPress(f.window.get(), Qt::Key_F13);
    EXPECT_EQ(f.window->SleepingTicks(), 0u) << "the trigger wakes the timer";
    const tags::EncodeResult car = tags::EncodeTagData(f.device->Formats().GetTagFormatData(0),
                                                       {{"Equipment Initial", "UP"}, {"Car Number", "4711"}});
    ASSERT_TRUE(car.ok);
    f.rfid.PresentTags({{car.tag.values.begin(), car.tag.values.end()}});
    // The window's next ticks take the read from the queue: no tick is held back by the sleep.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return reader.RFReadState() == devices::kReadIdle && f.device->RawReads().Empty() && f.Screen() == 1; },
        5000));
    QTest::keyRelease(f.window.get(), Qt::Key_F13);
    f.clock.AdvanceMs(100);  // the reader thread's pause after a tag, on the test's clock
    const std::vector<std::string> texts = f.ScreenTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1], "UP  4711");

    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->SleepingTicks() > 0; }, 10000)) << "asleep again";
    f.window->Wake();  // what the front end passes on: a device event, a control command
    EXPECT_EQ(f.window->SleepingTicks(), 0u);
}

}  // namespace
