#pragma once

#include "inventory/active_tracks.h"
#include "ui/screens/screen_picture.h"

namespace ui {

// What a tap on the main screen does, decided from the state at the tap. The caller first ends any read
// display (the read state becomes Idle), then carries the action out.
enum class TapAction {
    SiteEdition,  // the site editions' own screens take the tap
    SkipSpot,
    SwitchTrack,
    SerialEdit,  // the serial number edit dialog
    PopupMenu,   // the current screen's pop-up menu
    ChangeScreen,
    None,  // below the client area
};

struct TapState {
    int customerCode = 1;
    int currentScreen = 0;
    bool readIdle = true;   // the read state before the tap: a tap that only ends a read display keeps the screen
    SoftButtonFlags shown;  // as the last paint drew the buttons
    inventory::ActiveTracks activeTracks{};
    bool barcodeFeature = false;  // the barcode scanner is open
    bool gpsSwitch = false;
    bool hasDisplayedVehicle = false;
};

struct TapOutcome {
    TapAction action = TapAction::None;
    int screen = 0;  // ChangeScreen: the screen to show
};

// The soft-button rectangles are tested with their edges, in the order Skip Spot, Switch Track, the serial
// screen's wide Menu area, Menu; any other tap above the bottom of the client area changes the screen.
TapOutcome DecideTap(int x, int y, const TapState& state);

// The screen a tap on the screen body moves to: the next one, skipping the spot screen without a spotted
// active track, the barcode screen without a scanner and the GPS screen without the GPS switch (and active
// tracks while serial numbers are collected), back to About after the last; the vehicle screens are skipped
// while no vehicle is displayed.
int NextScreenOnTap(const TapState& state);

// The name that marks the serial-number collection in slot 1 of the active tracks.
inline constexpr std::string_view kSerialCollectionTrack = "-Serial #-";

}  // namespace ui
