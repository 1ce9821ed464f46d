#include "ui/screens/site_entry_screen.h"

#include "sites/site_edition_codes.h"
#include "ui/screens/screen_parts.h"

namespace ui {

namespace {

constexpr int kButtonLeft = 20;
constexpr int kButtonRight = 220;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
constexpr int kLowestButtonBottom = 218;  // above the soft buttons' outlines

TextStyle StatusStyle(int status) {
    switch (status) {
        case 0:
            return screens::Blue(22, screens::Weight::Bold);
        case 1:
        case 2:
            return screens::Red(22, screens::Weight::Bold);
        default:
            return screens::Black(22, screens::Weight::Bold);
    }
}

const char* StatusText(int status) {
    switch (status) {
        case 0:
            return "Waiting Data Entry";
        case 1:
            return "Building Message";
        case 2:
            return "Sending Message";
        default:
            return "Message Sent Ok";
    }
}

}  // namespace

std::vector<SiteEntryButton> SiteEntryButtons(int customerCode) {
    using A = SiteButtonAction;
    std::vector<SiteEntryButton> manual;
    switch (customerCode) {
        case sites::kStationEdition:
            manual = {{A::ManualSite, {}, "Manual Station Entry"}, {A::ManualVehicle, {}, "Manual Car Entry"}};
            break;
        case sites::kLoadingBayEdition:
            manual = {{A::ManualSite, {}, "Manual Bay Entry"},
                      {A::ManualVehicle, {}, "Manual Car Entry"},
                      {A::ManualGallons, {}, "Gallon Entry"}};
            break;
        case sites::kFuelCraneEdition:
            manual = {{A::ManualSite, {}, "Manual Crane Entry"},
                      {A::ManualVehicle, {}, "Manual Loco Entry"},
                      {A::ManualGallons, {}, "Manual Gallon Entry"}};
            break;
        case sites::kValveEdition:
            manual = {{A::ManualVehicle, {}, "Manual Entry"}, {A::ManualSite, {}, "Manual Entry"}};
            break;
        default:
            break;
    }
    const int count = static_cast<int>(manual.size());
    int top = kLowestButtonBottom - count * kButtonHeight - (count - 1) * kButtonGap;
    for (SiteEntryButton& button : manual) {
        button.rect = ScreenRect{kButtonLeft, top, kButtonRight, top + kButtonHeight};
        top += kButtonHeight + kButtonGap;
    }
    manual.push_back({A::Menu, kMenuButton, kMenuLabel});
    manual.push_back({A::Send, kLeftButton, "Send"});
    manual.push_back({A::Clear, kRightButton, "Clear"});
    return manual;
}

const SiteEntryButton* SiteButtonAt(const std::vector<SiteEntryButton>& buttons, int x, int y) {
    for (const SiteEntryButton& button : buttons) {
        if (button.rect.ContainsInclusive(x, y)) return &button;
    }
    return nullptr;
}

namespace screens {

void SiteEntry(const ScreenSources& s, ScreenWriter& out) {
    const int code = s.options.CustomerCode;
    const SiteEntryView& entry = s.siteEntry;
    const std::string vehicle = entry.vehicle.empty() ? "None" : entry.vehicle;
    const bool crane = code == sites::kFuelCraneEdition;
    out.Band((crane ? "Locomotive:  " : "Rail Car:  ") + vehicle + " ", 4, 28, Black(20, Weight::Bold));
    const std::string& site = entry.site;
    switch (code) {
        case sites::kStationEdition:
            out.Next("Station: " + (site.empty() ? std::string("None") : site) + " ", 24, Black(20, Weight::Bold));
            break;
        case sites::kLoadingBayEdition:
            out.Next(site.empty() ? std::string("Loading Bay: None") : "Loading Bay: " + site, 24,
                     Black(20, Weight::Bold));
            break;
        case sites::kFuelCraneEdition:
            out.Next(site.empty() ? std::string("Fuel Crane: None") : "Crane: " + site, 24, Black(20, Weight::Bold));
            break;
        default:
            out.Next("Valve:  " + (site.empty() ? std::string("None") : site) + " ", 24, Black(20, Weight::Bold));
            break;
    }
    if (sites::HasGallons(code)) {
        out.Next("Gallons:  " + (entry.gallons.empty() ? std::string("None") : entry.gallons), 24,
                 Black(20, Weight::Bold));
    }
    out.Next(StatusText(entry.status), 26, StatusStyle(entry.status));
    if (!entry.lastTagText.empty()) out.Next(entry.lastTagText, 20, Black(16));
    for (const SiteEntryButton& button : SiteEntryButtons(code)) {
        if (button.action == SiteButtonAction::Menu) {
            out.MenuButton();
        } else {
            const bool soft = button.action == SiteButtonAction::Send || button.action == SiteButtonAction::Clear;
            out.Button(SoftButton::Framed, button.rect, button.label, soft ? 18 : 16);
        }
    }
}

}  // namespace screens

}  // namespace ui
