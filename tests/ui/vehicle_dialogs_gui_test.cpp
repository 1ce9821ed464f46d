// The vehicle entry, field and find dialogs in the real main window, worked with the mouse and the keyboard.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "inventory/inventory.h"
#include "program/menu_commands.h"
#include "tests/inventory/inventory_fixture.h"
#include "tests/ui/dialog_gui_steps.h"
#include "tests/ui/dialog_store_setup.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/dialogs/field_prompt_dialog.h"
#include "ui/dialogs/find_vehicle_dialog.h"
#include "ui/dialogs/vehicle_entry_dialog.h"
#include "ui/dialogs/vehicle_field_dialogs.h"

namespace uitest {
namespace {

namespace menu = program::menu;
namespace e = ui::entry_dialog;
namespace fd = ui::field_dialogs;
using Texts = std::vector<std::string>;

struct VehicleWindow : WindowFixture {
    explicit VehicleWindow(const core::OptionsRecord& options = core::DefaultOptionsRecord())
        : WindowFixture(options, 1) {}
    core::RailVehicles& Vehicles() { return device->Store().GetVehicles(); }
};

// Types by key events, as a user does, so the box's own limit on length applies. The old text is
// cleared first, or the new one would be added to it. A missing box, or one that cannot be edited
// and so has no line edit, is passed over, and the test goes on to its checks.
void TypeInto(QComboBox* combo, const QString& text) {
    if (combo == nullptr || combo->lineEdit() == nullptr) return;
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), text);
}

void TypeInto(QLineEdit* edit, const QString& text) {
    if (edit == nullptr) return;
    edit->clear();
    QTest::keyClicks(edit, text);
}

TEST(VehicleDialogsGuiTest, ManualEntryKeepsTheDigitsTypedAndRefusesOneLetterOverItself) {
    VehicleWindow f;
    ui::FormDialog* entry = nullptr;
    GuiSteps steps;
    steps.Then([&] {
        entry = OpenDialog(ui::kVehicleEntryDialogName);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(ControlOf<QLineEdit>(entry, e::kNumber)->maxLength(), 6);
        Click(entry, "0");
    });
    // The keypad of the manual entry keeps leading zeros; a seventh digit drops the first.
    for (const char* key : {"0", "7", "1", "2", "3", "4"}) {
        steps.Then([&, key] { Click(OpenDialog(ui::kVehicleEntryDialogName), key); });
    }
    steps
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kVehicleEntryDialogName), entry) << "the keypad works in the same window";
            EXPECT_EQ(ControlOf<QLineEdit>(entry, e::kNumber)->text(), "071234");
            TypeInto(ControlOf<QComboBox>(entry, e::kInitial), "X");
            Click(entry, e::kOk);
        })
        .Then([&] {
            Answer(OpenBox(entry, "Manual Entry", "Illegal vehicle initial.", QMessageBox::Critical), QMessageBox::Ok);
        })
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kVehicleEntryDialogName), entry);
            EXPECT_TRUE(entry->Running()) << "the refused entry stays open";
            TypeInto(ControlOf<QComboBox>(entry, e::kInitial), "ab");
            ControlOf<QComboBox>(entry, e::kType)->setCurrentText("Locomotive");
            Click(entry, e::kOk);
        });
    steps.Start();
    ASSERT_TRUE(f.window->Command(menu::kManuallyEnterTagInfo));
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    const core::RailVehicleRecord shown = f.Vehicles().Displayed().GetDisplayedVehicle();
    EXPECT_EQ(shown.inUse, 1);
    EXPECT_STREQ(shown.tag.fieldText[0], "AB  ");
    EXPECT_STREQ(shown.tag.fieldText[1], "071234");
    EXPECT_EQ(shown.tag.equipmentGroup, 5);
}

TEST(VehicleDialogsGuiTest, CommentsTakeTwoHundredCharactersAndAreStoredOnOk) {
    VehicleWindow f;
    StoreTrack(*f.device, "K9");
    const int car = StoreCar(*f.device, f.clock, "K9", "UP", "1");
    f.Vehicles().Displayed().SetDisplayedVehicle(f.Vehicles().GetRailCarData(car), false);
    GuiSteps steps;
    steps.Then([&] {
        ui::FormDialog* comments = OpenDialog(ui::kVehicleCommentsDialogName);
        ASSERT_NE(comments, nullptr);
        EXPECT_EQ(comments->windowTitle(), "Vehicle Comments - UP  1");
        auto* text = ControlOf<QLineEdit>(comments, fd::kComments);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->maxLength(), 200);
        TypeInto(text, QString(205, 'c'));
        EXPECT_EQ(text->text().size(), 200);
        Click(comments, fd::kOk);
    });
    steps.Start();
    ASSERT_TRUE(f.window->Command(menu::kComments));
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(f.Vehicles().GetCarComments(car), std::string(200, 'c'));
}

TEST(VehicleDialogsGuiTest, UserFieldsAreSevenBoxesOfTwentyCharactersWithTheirMemorizedValues) {
    VehicleWindow f;
    core::Settings& settings = f.device->Store().GetSettings();
    settings.Memorized().AddMemorizedUser(0, "EMPTY");
    StoreTrack(*f.device, "K9");
    const int car = StoreCar(*f.device, f.clock, "K9", "UP", "1");
    f.Vehicles().Displayed().SetDisplayedVehicle(f.Vehicles().GetRailCarData(car), false);
    GuiSteps steps;
    steps.Then([&] {
        ui::FormDialog* fields = OpenDialog(ui::kUserFieldsDialogName);
        ASSERT_NE(fields, nullptr);
        EXPECT_EQ(fields->windowTitle(), "User Fields - UP  1");
        for (int i = 0; i < 7; ++i) {
            const std::string name = settings.GetUserName(i).empty() ? fd::kNotAssigned : settings.GetUserName(i);
            auto* box = ControlOf<QComboBox>(fields, name);
            ASSERT_NE(box, nullptr) << name;
            ASSERT_TRUE(box->isEditable()) << name;
            EXPECT_EQ(box->lineEdit()->maxLength(), 20) << name;
        }
        auto* first = ControlOf<QComboBox>(fields, settings.GetUserName(0));
        EXPECT_EQ(first->count(), 1);
        EXPECT_EQ(first->itemText(0), "EMPTY");
        TypeInto(first, "BAD ORDER");
        Click(fields, fd::kOk);
    });
    steps.Start();
    ASSERT_TRUE(f.window->Command(menu::kUserFields));
    EXPECT_TRUE(steps.Done());
    EXPECT_STREQ(f.Vehicles().GetRailCarData(car).fields[core::kFieldUser1], "BAD ORDER");
    EXPECT_EQ(settings.Memorized().GetUserMemorized(0, 0), "BAD ORDER") << "offered to the field's memorized list";
}

TEST(VehicleDialogsGuiTest, FindShowsTheHistoryOverItsListAndStaysOpen) {
    VehicleWindow f;
    StoreTrack(*f.device, "K9");
    StoreCar(*f.device, f.clock, "K9", "UP", "1");
    StoreCar(*f.device, f.clock, "K9", "UP", "2");
    ui::FormDialog* find = nullptr;
    GuiSteps steps;
    steps
        .Then([&] {
            find = OpenDialog(ui::kFindVehicleDialogName);
            ASSERT_NE(find, nullptr);
            auto* ids = ControlOf<QListWidget>(find, ui::find_dialog::kVehicles);
            EXPECT_EQ(Lines(ids), (Texts{"UP  1", "UP  2"}));
            // Tapping a line opens its history at once, so the step ends here and the next one
            // finds the history on top.
            TapLine(ids, "UP  2");
        })
        .Then([&] {
            ui::FormDialog* history = OpenDialog(ui::kVehicleHistoryDialogName);
            ASSERT_NE(history, nullptr);
            EXPECT_EQ(history->parentWidget(), find) << "the history opens over the list";
            EXPECT_EQ(history->windowTitle(), "Rail Vehicle History - UP  2");
            auto* table = ControlOf<QTreeWidget>(history, ui::find_dialog::kHistory);
            ASSERT_NE(table, nullptr);
            ASSERT_EQ(table->columnCount(), 3);
            const std::vector<std::pair<const char*, int>> columns = {
                {"Track", 80}, {"Pos", 35}, {"Date/Time Read", 115}};
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(table->headerItem()->text(c).toStdString(), columns[c].first);
                EXPECT_EQ(table->columnWidth(c), columns[c].second) << columns[c].first;
            }
            // Only the first row is checked. "UP  2" was stored as the second vehicle on K9, hence
            // the position "002".
            ASSERT_GE(table->topLevelItemCount(), 1);
            EXPECT_EQ(table->topLevelItem(0)->text(0), "K9");
            EXPECT_EQ(table->topLevelItem(0)->text(1), "002");
            // The history has to be closed before the next step can find the list as the open
            // dialog.
            Click(history, ui::find_dialog::kReturn);
        })
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kFindVehicleDialogName), find) << "the list stays open";
            EXPECT_TRUE(find->Running());
            Click(find, ui::find_dialog::kReturn);
        });
    steps.Start();
    ASSERT_TRUE(f.window->Command(menu::kFindRailVehicle));
    EXPECT_TRUE(steps.Done());
}

// The after-read prompts of the edition that asks for User 2 (required) and User 3: one window, its data
// buttons showing the memorized values, shown again for each field.
TEST(VehicleDialogsGuiTest, AfterReadPromptsShowTheValuesAsButtonsAndARequiredOneHasNoCancel) {
    VehicleWindow f(inventorytest::Fixture::EditionOptions(6));
    core::Settings& settings = f.device->Store().GetSettings();
    settings.Memorized().AddMemorizedUser(1, "No");
    settings.Memorized().AddMemorizedUser(1, "Yes");
    settings.Memorized().AddMemorizedUser(2, "LOADED");
    StoreTrack(*f.device, "K9");
    const int car = StoreCar(*f.device, f.clock, "K9", "UP", "1");
    f.Vehicles().Displayed().SetDisplayedVehicle(f.Vehicles().GetRailCarData(car), false);

    ui::FormDialog* prompt = nullptr;
    GuiSteps steps;
    steps
        .Then([&] {
            prompt = OpenDialog(ui::kFieldPromptDialogName);
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(LabelText(prompt, "Rail Car ID"), "UP  1");
            EXPECT_EQ(LabelText(prompt, "Field Name"), settings.GetUserName(1));
            EXPECT_EQ(ButtonOf(prompt, "Cancel"), nullptr) << "a required field cannot be passed by";
            ASSERT_NE(ButtonOf(prompt, "Data 1"), nullptr);
            EXPECT_EQ(ReadText(ButtonOf(prompt, "Data 1")), "No");
            EXPECT_EQ(ReadText(ButtonOf(prompt, "Data 2")), "Yes");
            EXPECT_EQ(ButtonOf(prompt, "Data 3"), nullptr) << "no button without a value";
            Click(prompt, "Data 1");
        })
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kFieldPromptDialogName), prompt) << "the next field in the same window";
            EXPECT_EQ(LabelText(prompt, "Field Name"), settings.GetUserName(2));
            EXPECT_EQ(ReadText(ButtonOf(prompt, "Data 1")), "LOADED");
            EXPECT_EQ(ButtonOf(prompt, "Data 2"), nullptr);
            Click(prompt, "Cancel");
        });
    steps.Start();
    f.device->Inventory().RunAfterReadPrompts();
    f.shell.EndCommand();
    EXPECT_TRUE(steps.Done());
    const core::RailVehicleRecord stored = f.Vehicles().GetRailCarData(car);
    EXPECT_STREQ(stored.fields[core::kFieldUser1 + 1], "No");
    EXPECT_STREQ(stored.fields[core::kFieldUser1 + 2], "") << "cancelled";
}

}  // namespace
}  // namespace uitest
