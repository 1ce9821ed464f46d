#pragma once

// The status screens over a real inventory (store on a temp folder, format table, intake): tags are read
// through the intake as the RF reader delivers them, and a screen is composed from the store as the main
// window paints it.

#include <string>
#include <vector>

#include "tests/inventory/inventory_fixture.h"
#include "ui/screens/status_screens.h"
#include "ui/window/device_screen_sources.h"

namespace uitest {

struct ScreenFixture : inventorytest::Fixture {
    explicit ScreenFixture(core::OptionsRecord options = core::DefaultOptionsRecord())
        : inventorytest::Fixture(options) {}

    // The sources of a paint of that screen, taken from the program as the window takes them.
    ui::ScreenSources Sources(int screen) {
        shell.SetCurrentScreen(screen);
        return ui::DeviceScreenSources(Device());
    }
    ui::ScreenPicture Compose(int screen) { return ui::ComposeStatusScreen(Sources(screen)); }

    // Starts track inventories by their track tags (an empty name leaves the slot free).
    void StartTracks(const std::string& first, const std::string& second = {}, char spots = ' ') {
        Read(inventorytest::TrackTagBytes('N', 1, first, spots, spots == 'Y' ? 'N' : ' '));
        if (!second.empty()) Read(inventorytest::TrackTagBytes('N', 2, second, spots, spots == 'Y' ? 'N' : ' '));
    }
};

// The line of the picture with that text, or nullptr.
inline const ui::ScreenLine* LineWith(const ui::ScreenPicture& picture, const std::string& text) {
    for (const ui::ScreenLine& line : picture.lines) {
        if (line.text == text) return &line;
    }
    return nullptr;
}

}  // namespace uitest
