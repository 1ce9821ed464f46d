// The track view, move and vehicle entry dialogs in the real main window: the program's menu commands open
// them through the Qt shell, and the test works them with the mouse and the keyboard as a clerk does.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "program/menu_commands.h"
#include "tests/ui/dialog_gui_steps.h"
#include "tests/ui/dialog_store_setup.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/dialogs/move_dialogs.h"
#include "ui/dialogs/track_select_dialog.h"
#include "ui/dialogs/track_view_dialog.h"
#include "ui/dialogs/vehicle_entry_dialog.h"

namespace uitest {
namespace {

namespace menu = program::menu;
namespace t = ui::track_view;
namespace m = ui::move_dialog;
namespace e = ui::entry_dialog;
using Texts = std::vector<std::string>;

// Puts short helpers over the main window fixture, so a test can fill the store with tracks and
// cars directly before it opens any dialog.
struct TrackWindow : WindowFixture {
    TrackWindow() : WindowFixture(core::DefaultOptionsRecord(), 1) {}
    int Track(const std::string& name) { return StoreTrack(*device, name); }
    void Car(const std::string& track, const std::string& initial, const std::string& number) {
        (void)StoreCar(*device, clock, track, initial, number);
    }
};

// Replaces the text of the editable combo box's field by typing.
void TypeInto(QComboBox* combo, const QString& text) {
    // Real key presses go through the field's length limit as a clerk's typing does. A missing or
    // fixed combo box is passed over quietly, so the caller's own checks have to notice it.
    if (combo == nullptr || combo->lineEdit() == nullptr) return;
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), text);
}

// The menu command does not return while its dialogs are open, so the test's actions are queued as
// steps that run during it. Each step finds the state the one before it left, usually after a
// click that opened or closed something. The last step must close the outermost dialog, or the
// command would not come back.
TEST(TrackDialogsGuiTest, TrackViewRefusesOverItselfAndShowsEachChangeInItsOwnWindow) {
    TrackWindow f;
    f.Track("SRC");
    for (const char* n : {"1", "2", "3"}) f.Car("SRC", "UP", n);

    // Declared outside the steps, which capture them by reference: a later step compares the open
    // dialog with the stored pointer to prove that it is the same window and not a new one.
    ui::FormDialog* select = nullptr;
    ui::FormDialog* view = nullptr;
    ui::FormDialog* entry = nullptr;
    GuiSteps steps;
    steps
        .Then([&] {
            select = OpenDialog(ui::kTrackSelectDialogName);
            // A failed ASSERT inside a step leaves that step alone, not the whole test.
            ASSERT_NE(select, nullptr);
            EXPECT_EQ(select->windowTitle(), "Track Select");
            auto* tracks = ControlOf<QListWidget>(select, "Track");
            // The Phantom track is listed even though it holds no vehicles.
            EXPECT_EQ(Lines(tracks), (Texts{"SRC - 003", "Phantom - 000"}));
            TapLine(tracks, "SRC - 003");  // a tap opens the track at once
        })
        .Then([&] {
            view = OpenDialog(ui::kTrackViewDialogName);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(LabelText(view, t::kTrack), "Track: SRC - 003");
            EXPECT_EQ(LabelText(view, t::kOrientation), "West - East");
            EXPECT_EQ(Lines(ControlOf<QListWidget>(view, t::kVehicles)), (Texts{"UP  1", "UP  2", "UP  3"}));
            for (const char* button : {t::kReturn, t::kAdd, t::kDelete, t::kDeleteAll, t::kAdvance, t::kView,
                                       t::kReverse, t::kComments, t::kSend}) {
                EXPECT_NE(ButtonOf(view, button), nullptr) << button;
            }
            Click(view, t::kAdvance);  // nothing chosen
        })
        .Then([&] {
            Answer(OpenBox(view, "Advance Rail vehicle", "You must select a rail vehicle.", QMessageBox::Critical),
                   QMessageBox::Ok);
        })
        .Then([&] {
            EXPECT_EQ(OpenDialog(ui::kTrackViewDialogName), view) << "the refusal leaves the same window open";
            // Advance moves the chosen vehicle one place towards the front: 1, 2, 3 with UP 3
            // chosen becomes 1, 3, 2.
            TapLine(ControlOf<QListWidget>(view, t::kVehicles), "UP  3");
            Click(view, t::kAdvance);
        })
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kTrackViewDialogName), view) << "updated in place";
            auto* list = ControlOf<QListWidget>(view, t::kVehicles);
            EXPECT_EQ(Lines(list), (Texts{"UP  1", "UP  3", "UP  2"}));
            EXPECT_EQ(SelectedLines(list), Texts{"UP  3"}) << "the selection follows the vehicle";
            // The new vehicle goes in before the selected one, so the selection that followed UP 3
            // decides where it will stand.
            Click(view, t::kAdd);  // before UP 3
        })
        .Then([&] {
            entry = OpenDialog(ui::kVehicleEntryDialogName);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->parentWidget(), view) << "the entry opens over the track view";
            auto* initial = ControlOf<QComboBox>(entry, e::kInitial);
            ASSERT_NE(initial, nullptr);
            ASSERT_TRUE(initial->isEditable());
            EXPECT_EQ(initial->lineEdit()->maxLength(), 4);
            auto* number = ControlOf<QLineEdit>(entry, e::kNumber);
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->maxLength(), 6);
            auto* type = ControlOf<QComboBox>(entry, e::kType);
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(type->count(), 2);
            EXPECT_EQ(type->currentText(), "Railcar");
            TypeInto(initial, "ABCDEF");
            EXPECT_EQ(initial->currentText(), "ABCD") << "the field takes four characters";
            // One letter is not a legal initial, which sets up the refusal below.
            TypeInto(initial, "U");
            // The keypad digits 0, 0 and 7 are clicked in separate steps, so each click is handled
            // before the next and the window is looked up anew each time.
            Click(entry, "0");
        })
        .Then([&] { Click(OpenDialog(ui::kVehicleEntryDialogName), "0"); })
        .Then([&] { Click(OpenDialog(ui::kVehicleEntryDialogName), "7"); })
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kVehicleEntryDialogName), entry) << "the keypad works in the same window";
            EXPECT_EQ(ControlOf<QLineEdit>(entry, e::kNumber)->text(), "7") << "a number: no leading zeros";
            Click(entry, e::kOk);
        })
        .Then([&] {
            // The message belongs to the entry dialog and not to the track view, so closing it
            // leads back to the entry.
            Answer(OpenBox(entry, "Add Railcar", "Illegal vehicle initial.", QMessageBox::Critical), QMessageBox::Ok);
        })
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kVehicleEntryDialogName), entry);
            auto* initial = ControlOf<QComboBox>(entry, e::kInitial);
            // An editable combo box may hand the focus to the line edit inside it, so either
            // widget is accepted.
            QWidget* focused = entry->focusWidget();
            EXPECT_TRUE(focused == initial || initial->isAncestorOf(focused)) << "the initial in error has the focus";
            EXPECT_EQ(ControlOf<QLineEdit>(entry, e::kNumber)->text(), "7") << "the entry is kept";
            // Typed in small letters; the list shows the vehicle as CN.
            TypeInto(initial, "cn");
            Click(entry, e::kOk);
        })
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kTrackViewDialogName), view);
            EXPECT_FALSE(entry->isVisible()) << "the entry closed";
            // CN 7 stands before UP 3, the vehicle chosen when Add was clicked, and the count in
            // the title line goes from 003 to 004.
            EXPECT_EQ(Lines(ControlOf<QListWidget>(view, t::kVehicles)), (Texts{"UP  1", "CN  7", "UP  3", "UP  2"}));
            EXPECT_EQ(LabelText(view, t::kTrack), "Track: SRC - 004");
            Click(view, t::kReturn);
        })
        .Then([&] {
            // Returning from the view leads back to the track selection, which has stayed open
            // beneath it and needs its own Return.
            EXPECT_EQ(OpenDialog(ui::kTrackSelectDialogName), select) << "the selection stays open";
            EXPECT_FALSE(view->isVisible());
            Click(select, "Return");
        });
    // Must come before the command, which blocks until the steps have closed its dialogs.
    steps.Start();
    ASSERT_TRUE(f.window->Command(menu::kViewTrackInventory));
    EXPECT_TRUE(steps.Done());
    // No modal dialog may be left behind, since it would block the main window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(TrackDialogsGuiTest, ACarReadWhileTheTrackViewIsUpJoinsItsListAndTheChoiceStays) {
    TrackWindow f;
    f.Track("SRC");
    for (const char* n : {"1", "2"}) f.Car("SRC", "UP", n);
    ui::FormDialog* view = nullptr;
    GuiSteps steps;
    steps.Then([&] { TapLine(ControlOf<QListWidget>(OpenDialog(ui::kTrackSelectDialogName), "Track"), "SRC - 002"); })
        .Then([&] {
            view = OpenDialog(ui::kTrackViewDialogName);
            ASSERT_NE(view, nullptr);
            TapLine(ControlOf<QListWidget>(view, t::kVehicles), "UP  2");
            f.Car("SRC", "CN", "9");  // read by the reader's tick while the list is up
            // A list of other lines is built anew in the same window.
            const auto list = [&] { return ControlOf<QListWidget>(view, t::kVehicles); };
            EXPECT_TRUE(QTest::qWaitFor([&] { return Lines(list()).size() == 3; }, 5000)) << "no refresh came";
            EXPECT_EQ(OpenDialog(ui::kTrackViewDialogName), view);
            EXPECT_EQ(Lines(list()), (Texts{"UP  1", "UP  2", "CN  9"}));
            EXPECT_EQ(LabelText(view, t::kTrack), "Track: SRC - 003");
            EXPECT_EQ(SelectedLines(list()), Texts{"UP  2"}) << "the clerk's choice stays";
            TapLine(list(), "CN  9");  // a line that only the refreshed list has
            Click(view, t::kDelete);
        })
        .Then([&] {
            Answer(OpenBox(view, "Track View Delete", "Are you sure you want to delete this railcar?",
                           QMessageBox::Question),
                   QMessageBox::Yes);
        })
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kTrackViewDialogName), view);
            EXPECT_EQ(Lines(ControlOf<QListWidget>(view, t::kVehicles)), (Texts{"UP  1", "UP  2"}))
                << "the button answered the line chosen in the refreshed list";
            Click(view, t::kReturn);
        })
        .Then([&] { Click(OpenDialog(ui::kTrackSelectDialogName), "Return"); });
    steps.Start();
    ASSERT_TRUE(f.window->Command(menu::kViewTrackInventory));
    EXPECT_TRUE(steps.Done());
}

// Follows one move through four dialogs: source track, vehicles, destination track, placement.
// Both move windows have to show the result, the destination at once and the source when the clerk
// returns to it.
TEST(TrackDialogsGuiTest, MoveGreysItsPlacementsAfterOneAndTheSourceShowsWhatIsLeft) {
    TrackWindow f;
    f.Track("SRC");
    f.Track("DST");
    for (const char* n : {"1", "2", "3"}) f.Car("SRC", "UP", n);
    f.Car("DST", "CN", "8");

    ui::FormDialog* from = nullptr;
    ui::FormDialog* to = nullptr;
    GuiSteps steps;
    // Here the selection does not stay open as it does for the track view: the steps never close
    // it, and the command still returns.
    steps.Then([&] { TapLine(ControlOf<QListWidget>(OpenDialog(ui::kTrackSelectDialogName), "Track"), "SRC - 003"); })
        .Then([&] {
            from = OpenDialog(ui::kMoveFromDialogName);
            ASSERT_NE(from, nullptr);
            EXPECT_EQ(from->windowTitle(), "Move Rail Vehicle From SRC");
            auto* list = ControlOf<QListWidget>(from, t::kVehicles);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->selectionMode(), QAbstractItemView::MultiSelection);
            // In multi-selection a tap adds a line and keeps the earlier ones, so both vehicles
            // are chosen now.
            TapLine(list, "UP  1");
            TapLine(list, "UP  3");
            // Adding needs exactly one selected line as the place to insert, so two chosen lines
            // are refused just as none would be.
            Click(from, t::kAdd);  // two chosen: no single position
        })
        .Then([&] {
            Answer(OpenBox(from, "Add Rail Vehicle", "You must select one position to insert the rail vehicle.",
                           QMessageBox::Critical),
                   QMessageBox::Ok);
        })
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kMoveFromDialogName), from);
            EXPECT_EQ(SelectedLines(ControlOf<QListWidget>(from, t::kVehicles)), (Texts{"UP  1", "UP  3"}))
                << "the choice stays after the refusal";
            Click(from, m::kMoveSelected);
        })
        .Then([&] {
            ui::FormDialog* destination = OpenDialog(ui::kDestinationSelectDialogName);
            ASSERT_NE(destination, nullptr);
            auto* tracks = ControlOf<QListWidget>(destination, "Track");
            // SRC cannot be its own destination, so only DST and the Phantom track are offered.
            EXPECT_EQ(Lines(tracks), (Texts{"DST - 001", "Phantom - 000"})) << "the source is left out";
            TapLine(tracks, "DST - 001");
        })
        .Then([&] {
            to = OpenDialog(ui::kMoveToDialogName);
            ASSERT_NE(to, nullptr);
            EXPECT_EQ(to->windowTitle(), "Move Rail Vehicle To DST");
            for (const char* button : {m::kAddToTop, m::kAddToBottom, m::kReplaceCars}) {
                EXPECT_TRUE(ButtonOf(to, button)->isEnabled()) << button;
            }
            Click(to, m::kAddToBottom);
        })
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kMoveToDialogName), to) << "updated in place";
            // The moved vehicles go behind CN 8 and keep their order from the source, which makes
            // 1 + 2 = 3 on DST.
            EXPECT_EQ(Lines(ControlOf<QListWidget>(to, t::kVehicles)), (Texts{"CN  8", "UP  1", "UP  3"}));
            EXPECT_EQ(LabelText(to, t::kTrack), "DST - 003");
            // One placement uses up the chosen vehicles, so the three placement buttons are
            // disabled together. Reverse works on the track as it now stands and remains usable.
            for (const char* button : {m::kAddToTop, m::kAddToBottom, m::kReplaceCars}) {
                EXPECT_FALSE(ButtonOf(to, button)->isEnabled()) << button << " is greyed after one move";
            }
            EXPECT_TRUE(ButtonOf(to, t::kReverse)->isEnabled());
            Click(to, t::kReturn);
        })
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kMoveFromDialogName), from);
            // The source window was opened before the move, so it must have been brought up to
            // date: 3 vehicles less the 2 moved leaves UP 2 alone.
            EXPECT_EQ(LabelText(from, t::kTrack), "SRC - 001");
            EXPECT_EQ(Lines(ControlOf<QListWidget>(from, t::kVehicles)), Texts{"UP  2"});
            Click(from, t::kReturn);
        });
    steps.Start();
    ASSERT_TRUE(f.window->Command(menu::kMoveTrackInventory));
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The window's timer drives the program while a dialog is open (tag reads and senders go on); its ticks
// leave the dialog open.
TEST(TrackDialogsGuiTest, TicksOfTheWindowsTimerLeaveAnOpenDialogOpen) {
    TrackWindow f;
    f.Track("SRC");
    ui::FormDialog* select = nullptr;
    GuiSteps steps;
    steps.Then([&] {
        select = OpenDialog(ui::kTrackSelectDialogName);
        ASSERT_NE(select, nullptr);
        // Waiting this way keeps the event loop running, so the timer can fire while the dialog is
        // open; a plain sleep would hold the ticks back.
        QTest::qWait(250);  // a few ticks
        EXPECT_TRUE(select->isVisible());
        // Being visible is not enough: the dialog must also still be waiting for an answer, so
        // that the Return below is what ends it.
        EXPECT_TRUE(select->Running()) << "still waiting for the clerk";
        Click(select, "Return");
    });
    // Started before the command, since nothing after that call runs until the dialog has closed.
    f.window->StartTimer();
    steps.Start();
    ASSERT_TRUE(f.window->Command(menu::kViewTrackInventory));
    EXPECT_TRUE(steps.Done());
}

}  // namespace
}  // namespace uitest
