#pragma once

#include <string>
#include <vector>

#include "program/menu_commands.h"

#include "program/menu_commands.h"

namespace ui {

// The main window's menu bar (at the bottom of the screen): its four menus, their items and command ids.
struct MenuBarItem {
    int id = 0;
    std::string text;
    bool enabled = true;
};

struct MenuBarMenu {
    std::string title;  // "File", "Setup", "Inventory", "View"
    std::vector<MenuBarItem> items;
};

inline constexpr int kQuitCommand = program::menu::kQuit;
inline constexpr int kLockSetupCommand = program::menu::kLockSetupParameters;
inline constexpr int kSendDwqxTagLogCommand = program::menu::kSendDwqxTagLog;

// The menus as the window starts with them: "Send DWQX Tag Log" only in the tag-log edition (customer code
// 4); "Lock Setup Parameters" greyed while no setup password is set or the setup is locked.
std::vector<MenuBarMenu> MenuBarMenus(int customerCode, bool lockItemEnabled);

}  // namespace ui
