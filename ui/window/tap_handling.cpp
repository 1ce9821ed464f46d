/*
 * Turns a tap position and a snapshot of the window's state into one action, changing nothing
 * itself. DecideTap lets the site editions go first, then tests the button rectangles, and leaves
 * other taps in the client area to NextScreenOnTap, which picks the screen. Both work only from
 * the TapState they are given, so the caller must fill it before ending the read display.
 */
#include "ui/window/tap_handling.h"

#include "core/records/record_layout.h"
#include "ui/screens/screen_sources.h"

namespace ui {

namespace {

bool IsSiteEdition(int customerCode) { return customerCode >= 12 && customerCode <= 15; }
bool IsVehicleScreen(int screen) { return screen == kTagScreen || screen == kTagFieldsScreen; }

bool AnySpottedTrack(const inventory::ActiveTracks& active) {
    for (int slot = 0; slot < inventory::kSlotCount; ++slot) {
        if (!core::TextOf(active.trackName[slot]).empty() && active.useSpots[slot] != 0) return true;
    }
    return false;
}

}  // namespace

int NextScreenOnTap(const TapState& state) {
    int n = state.currentScreen + (state.readIdle ? 1 : 0);
    if (n == kActiveTracksScreen && core::TextOf(state.activeTracks.trackName[0]) == kSerialCollectionTrack) {
        n = kSpotScreen;
    }
    // The order of these tests matters, since each can hand its result to the next: with no
    // spotted track, no scanner and no GPS switch, the spot screen falls through barcode and GPS
    // to About in one tap.
    if (n == kSpotScreen && !AnySpottedTrack(state.activeTracks)) n = kBarcodeScreen;
    if (n == kBarcodeScreen && !state.barcodeFeature) n = kGpsScreen;
    if (n > kGpsScreen || (n == kGpsScreen && !state.gpsSwitch)) n = kAboutScreen;
    if (state.readIdle && n >= kTagScreen && n <= kSerialScreen && !state.hasDisplayedVehicle) {
        n = kActiveTracksScreen;
    }
    return n;
}

TapOutcome DecideTap(int x, int y, const TapState& state) {
    if (IsSiteEdition(state.customerCode)) return {TapAction::SiteEdition, state.currentScreen};
    const int screen = state.currentScreen;
    if (kRightButton.ContainsInclusive(x, y) && state.shown.skipSpotShown && IsVehicleScreen(screen)) {
        return {TapAction::SkipSpot, screen};
    }
    if (kLeftButton.ContainsInclusive(x, y) && state.shown.switchTrackShown && IsVehicleScreen(screen)) {
        return {TapAction::SwitchTrack, screen};
    }
    if (kSerialMenuArea.ContainsInclusive(x, y) && screen == kSerialScreen) return {TapAction::SerialEdit, screen};
    if (kMenuButton.ContainsInclusive(x, y) && state.shown.menuButtonShown) return {TapAction::PopupMenu, screen};
    if (y < kClientHeight) return {TapAction::ChangeScreen, NextScreenOnTap(state)};
    return {TapAction::None, screen};
}

}  // namespace ui
