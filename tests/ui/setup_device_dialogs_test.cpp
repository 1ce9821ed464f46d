#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/saves/store_files.h"
#include "core/store/store.h"
#include "core/text/text_helpers.h"
#include "devices/device_set.h"
#include "program/menu_commands.h"
#include "tests/ui/setup_fixture.h"
#include "tools/reader_simulator_host.h"

namespace setuptest {
namespace {

namespace menu = program::menu;
using core::TextOf;

// ---- the vehicle-mounted reader's switch ----

// The program with the reader simulator on a pseudo-terminal as its COM2:.
struct VehicleReaderSetup {
    // The order matters: the pseudo-terminal must be open before its path can be written down, and
    // the path must be in the accounts file before the program that reads it starts.
    VehicleReaderSetup() {
        EXPECT_EQ(sim.OpenPty(), 0);
        std::ofstream accounts(s.f->dir.File("maker accounts.conf"));
        accounts << "com2_device=" << sim.DevicePath() << "\n";
        // Closed by hand because the stream lives until the end of the constructor, and its text
        // could still be in the buffer when Restarted reads the file.
        accounts.close();
        device = Restarted(s);
    }
    ~VehicleReaderSetup() {
        // Stops and destroys the program while the simulator and the fixture it works with still
        // exist.
        device->Quit();
        device.reset();
    }
    // Program ticks of 100 ms (the devices start on the third) until the reader has received more than
    // `count` commands, for up to `realMs` of real time: the simulator reads the wire on its own thread.
    bool TicksUntilCommandsPast(std::size_t count, int realMs = 5000) {
        // Real time bounds the loop because the simulator's thread runs in real time, while the
        // program's own clock moves only through AdvanceMs. With a sleep of at least 2 ms per
        // round, a limit of 300 ms allows at most 150 ticks, or 15 seconds of program time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
        while (std::chrono::steady_clock::now() < end) {
            device->Tick();
            s.f->clock.AdvanceMs(100);
            // Strictly more than `count`, so a caller can pass the number already received and
            // wait for one new command.
            if (sim.Reader().Commands().size() > count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void Switch(const char* on) {
        // The answer has to be queued before the command runs, and the command goes to the
        // restarted program, the one connected to the simulator.
        s.Answer("OK", {{"Enable Vehicle AEI Reader", on}});
        ASSERT_TRUE(ui::setup::RunSetupCommand(*device, menu::kEnableVehicleReader));
    }

    // Members are built in this order and destroyed in reverse, so the program comes last in and
    // first out.
    SetupFixture s;
    tools::ReaderSimulatorHost sim{tools::ReaderSimulatorOptions{}};
    std::unique_ptr<program::Device> device;
};

TEST(VehicleReaderSwitchTest, TurningItOnStartsTheLinkAtOnceAndOffClosesIt) {
    VehicleReaderSetup v;
    EXPECT_FALSE(v.TicksUntilCommandsPast(0, 300)) << "switched off: the port is never touched";

    v.Switch("1");
    // Two programs exist here. The first holds its own copy of the settings in memory and does not
    // see what the second one stores.
    EXPECT_EQ(v.s.Settings().GetSetupRecord().VehicleReaderEnabled, 0) << "the fixture's first program";
    EXPECT_EQ(v.device->Store().GetSettings().GetSetupRecord().VehicleReaderEnabled, 1);
    EXPECT_TRUE(v.device->Devices().VehicleReader().Enabled());
    ASSERT_TRUE(v.TicksUntilCommandsPast(0)) << "the reader hears from the link without a restart";

    v.Switch("0");
    EXPECT_EQ(v.device->Store().GetSettings().GetSetupRecord().VehicleReaderEnabled, 0);
    EXPECT_FALSE(v.device->Devices().VehicleReader().Enabled());
    // A command written just before the port closed may still be on the wire.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Counted only after the pause, so a late arrival belongs to the baseline and is not taken for
    // a new command.
    const std::size_t heard = v.sim.Reader().Commands().size();
    EXPECT_FALSE(v.TicksUntilCommandsPast(heard, 300)) << "no command after the switch went off";
}

TEST(VehicleReaderSwitchTest, CancelOrALockedSetupLeavesTheLinkAsItWas) {
    VehicleReaderSetup v;
    v.s.Answer("Cancel", {{"Enable Vehicle AEI Reader", "1"}});
    ASSERT_TRUE(ui::setup::RunSetupCommand(*v.device, menu::kEnableVehicleReader));
    core::Settings& settings = v.device->Store().GetSettings();
    core::SetupRecord setup = settings.GetSetupRecord();
    core::SetText(setup.SetupPassword, "gate7");
    settings.UpdateSetupRecord(setup);
    settings.Lock().LockSetup();  // its box takes the default answer
    v.s.Answer("OK", {{"Enable Vehicle AEI Reader", "1"}});
    v.s.Answer("Cancel");  // the Unlock Setup dialog
    v.s.Answer("Cancel");
    ASSERT_TRUE(ui::setup::RunSetupCommand(*v.device, menu::kEnableVehicleReader));
    EXPECT_EQ(settings.GetSetupRecord().VehicleReaderEnabled, 0);
    EXPECT_FALSE(v.device->Devices().VehicleReader().Enabled());
    EXPECT_FALSE(v.TicksUntilCommandsPast(0, 300));
}

// ---- memorized data ----

std::vector<std::string> MaintList(const core::Settings& settings, int list) {
    std::vector<std::string> entries;
    for (int i = 0; i < core::kMemorizedListEntries; ++i) {
        const std::string text = settings.Memorized().GetMaintMemorized(list, i);
        if (!text.empty()) entries.push_back(text);
    }
    return entries;
}

TEST(MemorizedDataTest, EntriesAreAddedAndDeletedThroughTheThreeDialogsAndSaved) {
    SetupFixture s;
    s.Settings().UpdateUserName(2, "Seal");
    s.Answer("Select", {{"Fields", "Maintenance 2"}});
    s.Answer("Add");
    // The blanks around the text are trimmed before it is stored, giving "Bad order".
    s.Answer("OK", {{"Data", "  Bad order  "}});
    s.Answer("Add");
    s.Answer("OK", {{"Data", "Air hose"}});
    s.Answer("Delete", {{"Entries", "Air hose"}});
    s.Answer("Add");
    // 25 characters go in and 20 are kept.
    s.Answer("OK", {{"Data", std::string(25, 'w')}});
    // The first Finish closes the list of entries, the second the field selection behind it.
    s.Answer("Finish");
    s.Answer("Finish");
    s.Command(menu::kMemorizedDataMaintenance);
    EXPECT_TRUE(s.BoxTexts().empty());
    // "Air hose" was added and deleted again within the same run, so two of the three entries
    // remain.
    const std::vector<std::string> expected = {"Bad order", std::string(20, 'w')};
    // List 1 is "Maintenance 2": the lists count from 0.
    EXPECT_EQ(MaintList(s.Settings(), 1), expected);
    // The restarted program is a temporary that ends with this statement, which is fine because
    // MaintList returns copies of the texts.
    EXPECT_EQ(MaintList(Restarted(s)->Store().GetSettings(), 1), expected) << "saved";
    EXPECT_TRUE(MaintList(s.Settings(), 0).empty()) << "Maintenance 1 untouched";
    // The field list names the user fields as named.
    const std::vector<std::string> fields = s.Shown("Memorized Field Select", "Fields").choices;
    // The user fields come after three others, so the name set for index 2 appears at 5 and the
    // unnamed "User 7", index 6, at 9.
    ASSERT_EQ(fields.size(), 10u);
    EXPECT_EQ(fields[0], "Vehicle Initials");
    EXPECT_EQ(fields[5], "Seal");
    EXPECT_EQ(fields[9], "User 7");
}

TEST(MemorizedDataTest, RefusalsOfEachLevel) {
    struct Case {
        const char* field;
        std::vector<std::string> buttons;  // on the entries dialog, after Select
        std::vector<Fill> data;            // the Add dialog's entry, when it opens
        const char* refusal;
        const char* caption;
    };
    // The three cases fail at different levels: Delete with nothing selected, an entry of blanks
    // alone, which counts as empty, and a text that only the vehicle initials field rejects.
    const Case cases[] = {
        {"User 1", {"Delete"}, {}, "You must select memorized item to delete.", "Memorized Field Delete"},
        {"User 1", {"Add"}, {{"Data", "   "}}, "Information was not entered in the data field.", "Add Memorized Data"},
        {"Vehicle Initials", {"Add"}, {{"Data", "U2"}}, "Illegal vehicle initial.", "Add Memorized Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        SetupFixture s;
        const std::string before = s.File("option.ads");
        s.Answer("Select", {{"Fields", c.field}});
        for (const std::string& button : c.buttons) s.Answer(button);
        // No data means the entries dialog itself refuses and no Add dialog opens, so there is
        // only a box to answer and nothing to cancel.
        if (!c.data.empty()) {
            s.Answer("OK", c.data);
            s.Answer("OK");  // the box
            s.Answer("Cancel");
        } else {
            s.Answer("OK");  // the box
        }
        s.Answer("Finish");
        s.Answer("Finish");
        s.Command(menu::kMemorizedDataMaintenance);
        EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{c.refusal}));
        EXPECT_EQ(s.BoxCaptions(), (std::vector<std::string>{c.caption}));
        EXPECT_EQ(s.File("option.ads"), before);
    }
}

TEST(MemorizedDataTest, InitialsAreKeptAsVehiclesHoldThemAndADeleteWaitsForTheLock) {
    SetupFixture s;
    s.Answer("Select", {{"Fields", "Vehicle Initials"}});
    s.Answer("Add");
    s.Answer("OK", {{"Data", "ab"}});
    s.Answer("Finish");
    s.Answer("Finish");
    s.Command(menu::kMemorizedDataMaintenance);
    bool found = false;
    for (int i = 0; i < core::kMemorizedListEntries; ++i)
        found = found || s.Settings().Memorized().GetInitialMemorized(i) == "AB  ";
    EXPECT_TRUE(found);

    s.LockWithPassword("gate7");
    const std::string before = s.File("option.ads");
    s.Answer("Select", {{"Fields", "Vehicle Initials"}});
    s.Answer("Delete", {{"Entries", "AB  "}});
    s.Answer("OK", {{"Password", "wrong"}});  // Unlock Setup
    s.Answer("OK");                           // "The password is not correct."
    s.Answer("Finish");
    s.Answer("Finish");
    s.Command(menu::kMemorizedDataMaintenance);
    EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"The password is not correct."}));
    EXPECT_EQ(s.File("option.ads"), before) << "a wrong password deletes nothing";
}

// ---- barcodes ----

TEST(BarcodeSetupTest, ChecksTheStartCodeAndStoresTheFieldByItsNumber) {
    // An empty code and one with a letter have separate messages; the loop takes each in a fresh
    // fixture.
    for (const auto& [code, refusal] : std::vector<std::pair<std::string, std::string>>{
             {"", "Code was not entered in the Start Code field"}, {"4x", "Start Code must be all digits"}}) {
        SCOPED_TRACE(code);
        SetupFixture s;
        const std::string before = s.File("option.ads");
        // The translation switch is changed as well, so the file comparison below would also
        // notice a save of only the valid part.
        s.Answer("OK", {{"Default Start Code", code}, {"Enable Barcode Translations", "1"}});
        s.Answer("OK");
        s.Answer("Cancel");
        s.Command(menu::kBarcodeSetup);
        EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{refusal}));
        EXPECT_EQ(s.BoxCaptions(), (std::vector<std::string>{"Barcode Setup"}));
        EXPECT_EQ(s.File("option.ads"), before);
    }
    SetupFixture s;
    s.Settings().UpdateUserName(3, "Seal No");
    // The code of a new setup, checked here so that the 99 shown by the dialog later is known to
    // be the stored value.
    EXPECT_EQ(s.Settings().GetBarcodeSetupData().defaultStartCode, 99);
    s.Answer(
        "OK",
        {{"Default Start Code", "07"}, {"Enable Barcode Translations", "1"}, {"Default Barcode Field", "Seal No"}});
    s.Command(menu::kBarcodeSetup);
    EXPECT_EQ(s.Shown("Barcode Setup", "Default Start Code").value, "99");
    const std::vector<std::string> fields = s.Shown("Barcode Setup", "Default Barcode Field").choices;
    EXPECT_EQ(fields.at(0), "Maint 1");
    EXPECT_EQ(fields.at(1), "Maint 2");
    // Two maintenance fields come first, so the user field with index 3 is at position 5.
    EXPECT_EQ(fields.at(5), "Seal No");
    const core::BarcodeSetupRecord stored = Restarted(s)->Store().GetSettings().GetBarcodeSetupData();
    // "07" is stored as a number, so the leading zero is gone.
    EXPECT_EQ(stored.defaultStartCode, 7);
    EXPECT_EQ(stored.translations, 1);
    // The user field is stored by its index, 3, not by its position 5 in the list. "Maint 2", at
    // position 1, is stored as 10 further down.
    EXPECT_EQ(stored.defaultBarcodeField, 3);

    s.Answer("OK", {{"Default Barcode Field", "Maint 2"}});
    s.Command(menu::kBarcodeSetup);
    EXPECT_EQ(s.Settings().GetBarcodeSetupData().defaultBarcodeField, 10);
}

// The in-use entries of the barcode table as "code=text".
std::vector<std::string> BarcodeTexts(const core::Settings& settings) {
    std::vector<std::string> entries;
    for (int i = 0; i < core::kBarcodeTextCount; ++i) {
        const core::BarcodeTextRecord r = settings.Barcodes().GetBarCodeText(i);
        if (r.inUse == 1) entries.push_back(std::to_string(r.code) + "=" + std::string(TextOf(r.text)));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(BarcodeTextTest, AddEditAndDeleteThroughTheListInCodeOrder) {
    SetupFixture s;
    s.Answer("Add");
    s.Answer("OK", {{"Code", "120"}, {"Text", "Hopper"}});
    s.Answer("Add");
    // The blanks around the code are ignored, and the text of 30 characters is cut to 20.
    s.Answer("OK", {{"Code", " 45 "}, {"Text", std::string(30, 't')}});
    s.Answer("Add");
    s.Answer("OK", {{"Code", "7"}, {"Text", "Flat"}});
    // An entry is selected by its line in the list: the code, two blanks and the text.
    s.Answer("Edit", {{"Codes", "120  Hopper"}});
    // An edit may change the code too. Entry 120 has to turn into 121 and not stay behind beside
    // it.
    s.Answer("OK", {{"Code", "121"}, {"Text", "Covered hopper"}});
    s.Answer("Delete", {{"Codes", "7  Flat"}});
    s.Answer("Finish");
    s.Command(menu::kBarcodeTextTranslation);
    EXPECT_TRUE(s.BoxTexts().empty());
    const std::vector<std::string> expected = {"121=Covered hopper", "45=" + std::string(20, 't')};
    EXPECT_EQ(BarcodeTexts(s.Settings()), expected);
    EXPECT_EQ(BarcodeTexts(Restarted(s)->Store().GetSettings()), expected);
    // The last showing of the list must follow the numbers, 45 before 121, which sorting by text
    // would reverse.
    EXPECT_EQ(s.Shown("Barcode Text Translation", "Codes").choices,
              (std::vector<std::string>{"45  " + std::string(20, 't'), "121  Covered hopper"}))
        << "listed in the order of the codes";
}

TEST(BarcodeTextTest, RefusalsInOrderStoreNothing) {
    struct Case {
        const char* button;
        std::vector<Fill> fills;  // the Add/Edit dialog's entry; none: the list refuses at once
        const char* refusal;
        const char* caption;
    };
    const Case cases[] = {
        {"Edit", {}, "You must select a code to edit.", "Barcode Text"},
        {"Delete", {}, "You must select a code to delete.", "Barcode Text"},
        {"Add", {{"Code", ""}, {"Text", ""}}, "Code was not entered in Code field.", "Barcode Add/Edit"},
        {"Add", {{"Code", "12a"}, {"Text", ""}}, "Code must be all digits.", "Barcode Add/Edit"},
        {"Add", {{"Code", "0500"}, {"Text", ""}}, "Code already exists.", "Barcode Add/Edit"},
        {"Add", {{"Code", "501"}, {"Text", "  "}}, "No text was entered in the Text field.", "Barcode Add/Edit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        SetupFixture s;
        core::BarcodeTextRecord entry{};
        entry.inUse = 1;
        entry.code = 500;
        core::SetText(entry.text, "Tank");
        s.Settings().Barcodes().UpdateBarCodeText(0, entry);
        const std::string before = s.File("option.ads");
        s.Answer(c.button);
        if (!c.fills.empty()) {
            s.Answer("OK", c.fills);
            s.Answer("OK");
            s.Answer("Cancel");
        } else {
            s.Answer("OK");
        }
        s.Answer("Finish");
        s.Command(menu::kBarcodeTextTranslation);
        EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{c.refusal}));
        EXPECT_EQ(s.BoxCaptions(), (std::vector<std::string>{c.caption}));
        EXPECT_EQ(s.File("option.ads"), before);
    }
}

TEST(BarcodeTextTest, AFullTableRefusesANewEntryButAnEditKeepsItsOwnCode) {
    SetupFixture s;
    {
        const core::SaveBatch batch(s.Device().Store().GetStoreFiles());
        for (int i = 0; i < core::kBarcodeTextCount; ++i) {
            core::BarcodeTextRecord entry{};
            entry.inUse = 1;
            entry.code = 1000 + i;
            core::SetText(entry.text, "T");
            s.Settings().Barcodes().UpdateBarCodeText(i, entry);
        }
    }
    s.Answer("Add");
    s.Answer("OK", {{"Code", "5"}, {"Text", "New"}});
    s.Answer("OK");
    s.Answer("Cancel");
    s.Answer("Edit", {{"Codes", "1000  T"}});
    s.Answer("OK", {{"Code", "1000"}, {"Text", "Tank"}});
    s.Answer("Finish");
    s.Command(menu::kBarcodeTextTranslation);
    EXPECT_EQ(s.BoxTexts(),
              (std::vector<std::string>{"Cannot add another barcode text entry.  The maximum number has been entered.  "
                                        "Delete one entry to add another."}));
    EXPECT_EQ(s.Settings().Barcodes().FindBarCodeText("5"), -1);
    EXPECT_EQ(TextOf(s.Settings().Barcodes().GetBarCodeText(0).text), "Tank");
}

}  // namespace
}  // namespace setuptest
