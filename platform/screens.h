#pragma once

namespace platform {

// The status screens of the main window, by the number the shell keeps as its current screen
// (Shell::CurrentScreen). The logic chooses them, the window draws them, the headless transcript prints the
// number.
inline constexpr int kAboutScreen = 0;
inline constexpr int kTagScreen = 1;  // the last vehicle tag
inline constexpr int kTagFieldsScreen = 2;
inline constexpr int kSerialScreen = 3;
inline constexpr int kActiveTracksScreen = 4;
inline constexpr int kSpotScreen = 5;
inline constexpr int kBarcodeScreen = 6;
inline constexpr int kGpsScreen = 7;
inline constexpr int kLocoDynamicScreen = 8;  // all dynamic locomotive data

}  // namespace platform
