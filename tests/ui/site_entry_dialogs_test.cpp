#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sites/site_edition_codes.h"
#include "sites/site_editions.h"
#include "tests/ui/screen_fixture.h"
#include "ui/dialogs/site_entry_dialogs.h"

namespace {

using uitest::ScreenFixture;

struct Fill {
    std::string label;
    std::string value;
};

// One try of a dialog: the fills and the button pressed.
struct Try {
    std::vector<Fill> fills;
    std::string button;
};

// The manual entries refuse what is not a legal initial, number, list choice, gallon count or valve and keep
// the dialog open; the keypad edits the field; an accepted entry reaches the site entry.
TEST(SiteEntryDialogs, EachEntryRefusesWithItsMessageAndTakesALegalOne) {
    enum class Which { Vehicle, Site, Gallons };
    struct Case {
        const char* name;
        int code;
        Which which;
        std::vector<Try> tries;
        std::vector<std::string> refusals;
        std::string vehicle;  // what the entry shows afterwards
        std::string site;
        std::string gallons;
    };
    const Case cases[] = {
        {"vehicle: a one-letter initial, then a number with a letter, then both legal",
         sites::kStationEdition,
         Which::Vehicle,
         {{{{"Vehicle Initial", "U"}, {"Vehicle Number", "1001"}}, "OK"},
          {{{"Vehicle Initial", "up"}, {"Vehicle Number", "10a1"}}, "OK"},
          {{{"Vehicle Number", "1001"}}, "OK"}},
         {"Illegal vehicle initial.", "Illegal vehicle number."},
         "UP  1001",
         "",
         ""},
        {"vehicle: the keypad types and takes back",
         sites::kValveEdition,
         Which::Vehicle,
         {{{{"Vehicle Initial", "GATX"}}, "4"}, {{}, "2"}, {{}, "7"}, {{}, "Back"}, {{}, "OK"}},
         {},
         "GATX42",
         "",
         ""},
        {"vehicle: cancelled",
         sites::kStationEdition,
         Which::Vehicle,
         {{{{"Vehicle Initial", "UP"}, {"Vehicle Number", "5"}}, "Cancel"}},
         {},
         "None",
         "",
         ""},
        {"station: none chosen, then one",
         sites::kStationEdition,
         Which::Site,
         {{{}, "OK"}, {{{"Station", "RACK0004"}}, "OK"}},
         {"No station selected."},
         "None",
         "RACK0004",
         ""},
        {"loading bay: none chosen, then one",
         sites::kLoadingBayEdition,
         Which::Site,
         {{{}, "OK"}, {{{"Loading Bay", "BAY 12"}}, "OK"}},
         {"No bay selected."},
         "None",
         "BAY 12",
         ""},
        {"fuel crane: a bay is no crane",
         sites::kFuelCraneEdition,
         Which::Site,
         {{{{"Fuel Crane", "BAY 01"}}, "OK"}, {{{"Fuel Crane", "CRANE 03"}}, "OK"}},
         {"No bay selected."},
         "None",
         "CRANE 03",
         ""},
        {"valve: empty, then no track, then a valve",
         sites::kValveEdition,
         Which::Site,
         {{{}, "OK"}, {{{"Valve Number", "X9"}}, "OK"}, {{{"Valve Number", "V012"}}, "OK"}},
         {"Illegal valve number.", "Illegal valve number."},
         "None",
         "V012",
         ""},
        {"gallons: empty, then letters, then by the keypad",
         sites::kLoadingBayEdition,
         Which::Gallons,
         {{{}, "OK"}, {{{"Gallons", "12x"}}, "OK"}, {{{"Gallons", ""}}, "1"}, {{}, "5"}, {{}, "0"}, {{}, "OK"}},
         {"Illegal gallons.", "Illegal gallons."},
         "None",
         "",
         "150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f(ScreenFixture::EditionOptions(c.code));
        core::TrackRecord valve = f.Store().GetTracks().GetTrackData(3);
        valve.inUse = 1;
        core::SetText(valve.name, "V012");
        if (c.code == sites::kValveEdition) f.Store().GetTracks().UpdateTrackData(3, valve, core::Saving::Now);
        sites::SiteEntry& entry = f.Device().Sites().Entry();
        // Every OK but the last is refused, and its refusal box answered.
        for (std::size_t i = 0; i < c.tries.size(); ++i) {
            const Try& t = c.tries[i];
            for (const Fill& fill : t.fills) f.shell.QueueFill(fill.label, fill.value);
            f.shell.QueueAnswer(t.button);
            if (t.button == "OK" && i + 1 < c.tries.size()) f.shell.QueueAnswer(platform::BoxResult::Ok);
        }
        ui::SiteEntryDialogs dialogs(
            ui::SiteEntryDialogs::Parts{f.Device().Diagnostics(), f.Store(), f.Device().Shell(), entry});
        switch (c.which) {
            case Which::Vehicle:
                dialogs.ManualVehicle();
                break;
            case Which::Site:
                dialogs.ManualSite();
                break;
            case Which::Gallons:
                dialogs.ManualGallons();
                break;
        }
        std::vector<std::string> refusals;
        for (const auto& box : f.shell.Boxes()) {
            EXPECT_EQ(box.caption, "Manual Entry");
            refusals.push_back(box.text);
        }
        EXPECT_EQ(refusals, c.refusals);
        EXPECT_EQ(f.shell.PendingAnswers(), 0u);
        EXPECT_EQ(entry.VehicleText(), c.vehicle);
        EXPECT_EQ(entry.SiteText(), c.site);
        EXPECT_EQ(std::string(core::TextOf(entry.State().gallons)), c.gallons);
    }
}

// An accepted vehicle's initial joins the memorized initials that the next entry offers.
TEST(SiteEntryDialogs, TheVehicleEntryMemorizesItsInitial) {
    ScreenFixture f(ScreenFixture::EditionOptions(sites::kLoadingBayEdition));
    sites::SiteEntry& entry = f.Device().Sites().Entry();
    ui::SiteEntryDialogs dialogs(
        ui::SiteEntryDialogs::Parts{f.Device().Diagnostics(), f.Store(), f.Device().Shell(), entry});
    f.shell.QueueFill("Vehicle Initial", "QQX");
    f.shell.QueueFill("Vehicle Number", "77");
    f.shell.QueueAnswer("OK");
    dialogs.ManualVehicle();
    EXPECT_EQ(entry.VehicleText(), "QQX 77");
    f.shell.QueueAnswer("Cancel");
    dialogs.ManualVehicle();
    const auto shown = f.shell.Dialogs();
    ASSERT_EQ(shown.size(), 2u);
    bool offered = false;
    for (const auto& control : shown[1].request.controls) {
        if (control.label != "Vehicle Initial") continue;
        for (const std::string& choice : control.choices) offered = offered || choice == "QQX ";
    }
    EXPECT_TRUE(offered);
}

}  // namespace
