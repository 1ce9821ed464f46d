#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/site_edition_codes.h"
#include "sites/site_editions.h"
#include "tests/ui/screen_fixture.h"
#include "ui/screens/site_entry_screen.h"

namespace {

using uitest::LineWith;
using uitest::ScreenFixture;

std::vector<std::string> ButtonLabels(const ui::ScreenPicture& picture) {
    std::vector<std::string> labels;
    for (const ui::ButtonDrawing& button : picture.buttons) labels.push_back(button.label);
    return labels;
}

// Each edition's entry screen, whatever the current screen number: its vehicle and site lines with "None"
// while nothing is chosen, the gallons where the edition has them, the status line, and its buttons.
TEST(SiteEntryScreen, EachEditionShowsItsLinesAndButtons) {
    struct Case {
        int code;
        std::vector<std::string> lines;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {sites::kStationEdition,
         {"Rail Car:  None ", "Station: None ", "Waiting Data Entry"},
         {"Manual Station Entry", "Manual Car Entry", "Menu", "Send", "Clear"}},
        {sites::kLoadingBayEdition,
         {"Rail Car:  None ", "Loading Bay: None", "Gallons:  None", "Waiting Data Entry"},
         {"Manual Bay Entry", "Manual Car Entry", "Gallon Entry", "Menu", "Send", "Clear"}},
        {sites::kFuelCraneEdition,
         {"Locomotive:  None ", "Fuel Crane: None", "Gallons:  None", "Waiting Data Entry"},
         {"Manual Crane Entry", "Manual Loco Entry", "Manual Gallon Entry", "Menu", "Send", "Clear"}},
        {sites::kValveEdition,
         {"Rail Car:  None ", "Valve:  None ", "Waiting Data Entry"},
         {"Manual Entry", "Manual Entry", "Menu", "Send", "Clear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ScreenFixture f(ScreenFixture::EditionOptions(c.code));
        for (const int screen : {ui::kAboutScreen, ui::kActiveTracksScreen}) {
            const ui::ScreenPicture picture = f.Compose(screen);
            EXPECT_EQ(picture.name, "DisplaySiteEntry");
            EXPECT_EQ(picture.Texts(), c.lines);
            EXPECT_EQ(ButtonLabels(picture), c.buttons);
            EXPECT_TRUE(picture.shown.menuButtonShown);
        }
    }
}

// The status line says where the entry stands, in blue while it waits, red while it is built or sent and
// black once sent; the chosen vehicle and site value replace "None".
TEST(SiteEntryScreen, TheStatusLineHasItsTextAndColourAndTheChoicesShow) {
    ScreenFixture f(ScreenFixture::EditionOptions(sites::kFuelCraneEdition));
    sites::SiteEntry& entry = f.Device().Sites().Entry();
    entry.ChooseManualVehicle("KMR ", "4001", 5);
    ASSERT_TRUE(entry.ChooseSite(1));
    ASSERT_TRUE(entry.SetGallons("250"));
    ui::ScreenPicture picture = f.Compose(ui::kAboutScreen);
    EXPECT_NE(LineWith(picture, "Locomotive:  KMR 4001 "), nullptr);
    EXPECT_NE(LineWith(picture, "Crane: CRANE 02"), nullptr);
    EXPECT_NE(LineWith(picture, "Gallons:  250"), nullptr);
    const ui::ScreenLine* waiting = LineWith(picture, "Waiting Data Entry");
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->style.ink, ui::Ink::Blue);

    core::FtpSetupRecord ftp = f.Device().Store().GetSettings().GetFTPSetupData(0);
    ftp.enabled = 1;
    core::SetText(ftp.ipAddress, "127.0.0.1");
    f.Device().Store().GetSettings().UpdateFTPSetupData(0, ftp);
    ASSERT_EQ(entry.Send(), sites::kSendingMessage);
    picture = f.Compose(ui::kAboutScreen);
    const ui::ScreenLine* sending = LineWith(picture, "Sending Message");
    ASSERT_NE(sending, nullptr);
    EXPECT_EQ(sending->style.ink, ui::Ink::Red);

    f.Device().Sites().FtpMessageSent(f.Device().Store().GetOutputQueue().TicketOf(entry.State().queueIndex));
    picture = f.Compose(ui::kAboutScreen);
    const ui::ScreenLine* sent = LineWith(picture, "Message Sent Ok");
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->style.ink, ui::Ink::Black);
}

// A tap falls on the button whose rectangle holds it, edges included; the gap between two buttons and the
// lines above them are no button.
TEST(SiteEntryScreen, ATapFindsTheButtonUnderIt) {
    using A = ui::SiteButtonAction;
    const std::vector<ui::SiteEntryButton> buttons = ui::SiteEntryButtons(sites::kLoadingBayEdition);
    struct Case {
        int x, y;
        const ui::SiteButtonAction* action;
    };
    static constexpr A kSite = A::ManualSite, kVehicle = A::ManualVehicle, kGallons = A::ManualGallons, kSend = A::Send,
                       kMenu = A::Menu, kClear = A::Clear;
    const Case cases[] = {
        {20, 130, &kSite},     {220, 154, &kSite}, {120, 158, nullptr}, {120, 172, &kVehicle},
        {120, 218, &kGallons}, {15, 227, &kSend},  {147, 263, &kMenu},  {223, 263, &kClear},
        {120, 60, nullptr},    {80, 240, nullptr}, {19, 140, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const ui::SiteEntryButton* button = ui::SiteButtonAt(buttons, c.x, c.y);
        if (c.action == nullptr) {
            EXPECT_EQ(button, nullptr);
        } else {
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->action, *c.action);
        }
    }
}

}  // namespace
