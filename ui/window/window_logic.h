#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program/device.h"
#include "program/menu_command_table.h"
#include "ui/screens/screen_picture.h"
#include "ui/screens/screen_sources.h"
#include "ui/window/dialog_commands.h"
#include "ui/window/menu_bar.h"
#include "ui/window/site_commands.h"
#include "ui/window/window_ports.h"

namespace ui {

// The main window's behaviour without its widgets, shared by the Qt window and the headless program: the
// paint dispatch (remembering which soft buttons were drawn), taps, the keys of the trigger and the scanner,
// the menu bar's and pop-up menus' commands. Every operation is for the user-interface thread; the Device,
// the inputs and the ports must outlive the object.
class WindowLogic {
  public:
    WindowLogic(program::Device& device, HandheldInputs& inputs, WindowPorts& ports);

    // The screen as the window paints it now; the soft-button flags of the taps come from the last paint.
    ScreenPicture Paint();
    ScreenSources Sources();

    // A tap at client pixel (x, y): a soft button, the pop-up menu or the next screen.
    void Tap(int x, int y);
    // A key of the handheld by name: "Enter" (the scanner), "F13" and "F15" (the trigger), and "Space", the
    // trigger of a desktop keyboard without F13. False for a key that does nothing.
    bool Key(std::string_view name, bool down);

    // A command of the menu bar or a pop-up menu (or 1, the close of Ctrl+Q). False when this program cannot
    // run it yet (nothing is done then).
    bool Command(int id);
    bool CommandAvailable(int id) const;

    // The menu bar as the window starts with it.
    std::vector<MenuBarMenu> Menus() const;
    bool LockItemEnabled() const;

    const SoftButtonFlags& Shown() const { return shown_; }

  private:
    using Row = program::MenuCommandRow<WindowLogic>;
    // The commands of the window itself: one row per command with its handler and its greying rule. The
    // program's own commands (Device::RunMenuCommand), the Setup menu's (setup::RunSetupCommand) and the
    // dialogs' (DialogCommands) are their own families, each with its table.
    static std::span<const Row> Commands();

    void LastTagRead();
    void OpenLog(const char* name);
    void SendLogToMaker(const char* question, const char* file, int emailKind);
    void About();

    program::Device& device_;
    HandheldInputs& inputs_;
    WindowPorts& ports_;
    DialogCommands dialogs_;  // the inventory, vehicle, send and message dialogs
    SiteCommands sites_;      // the site editions' entry screen and manual entries
    SoftButtonFlags shown_;
};

}  // namespace ui
