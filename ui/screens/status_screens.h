#pragma once

#include "ui/screens/screen_picture.h"
#include "ui/screens/screen_sources.h"

namespace ui {

// The paint dispatch of the main window: a read in progress or a failed read replaces every screen ("Reading
// Tag", "No Tag Read"); otherwise the screen chosen by the current screen number, where the vehicle screens
// (1 to 3) show About while no vehicle is displayed. The picture says what to draw and which soft buttons
// the tap handling may answer; its lines end above the soft buttons it draws (FitLinesAboveButtons). Each
// screen is traced under its own name. User-interface thread only.
ScreenPicture ComposeStatusScreen(const ScreenSources& sources);

// True when the main screen has a vehicle to show: the displayed vehicle record is in use, or (customer
// code 7) it holds a transponder read, which is shown without being stored.
bool HasDisplayedVehicle(const ScreenSources& sources);

}  // namespace ui
