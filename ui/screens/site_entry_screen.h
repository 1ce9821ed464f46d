#pragma once

#include <string_view>
#include <vector>

#include "ui/screens/screen_picture.h"
#include "ui/screens/screen_sources.h"
#include "ui/screens/screen_writer.h"

namespace ui {

// What a button of a site edition's entry screen does.
enum class SiteButtonAction { ManualVehicle, ManualSite, ManualGallons, Menu, Send, Clear };

struct SiteEntryButton {
    SiteButtonAction action;
    ScreenRect rect;
    std::string_view label;
};

// The buttons of the edition's entry screen: its manual entry buttons one below the other, then Menu, Send and
// Clear on the three soft buttons' places. The paint and the taps both take them from here.
std::vector<SiteEntryButton> SiteEntryButtons(int customerCode);

// The button a tap at (x, y) falls on (edges included), or null.
const SiteEntryButton* SiteButtonAt(const std::vector<SiteEntryButton>& buttons, int x, int y);

namespace screens {

// The entry screen of a site edition: the vehicle line, the site line, the gallons in the editions that
// have them, the status line in its colour, the last tag that named no site value, and the buttons.
void SiteEntry(const ScreenSources& s, ScreenWriter& out);

}  // namespace screens

}  // namespace ui
