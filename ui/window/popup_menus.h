#pragma once

#include <string>
#include <vector>

#include "ui/screens/screen_sources.h"

namespace ui {

// One entry of a pop-up menu; a separator has id 0.
struct PopupItem {
    int id = 0;
    std::string text;
    bool IsSeparator() const { return id == 0; }
    friend bool operator==(const PopupItem&, const PopupItem&) = default;
};

// The pop-up menu of the current screen (the Menu button), built from the state at the tap: the track
// inventory commands for the active tracks, the displayed vehicle's commands, the other screens. The serial
// numbers screen has none (its Menu area opens the serial number edit dialog).
std::vector<PopupItem> PopupMenuItems(const ScreenSources& sources);

// The menu is shown with its top-left corner here, in client pixels.
inline constexpr int kPopupMenuLeft = 10;
inline constexpr int kPopupMenuTop = 60;

}  // namespace ui
