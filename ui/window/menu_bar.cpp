#include "ui/window/menu_bar.h"

namespace ui {

namespace {

constexpr int kTagLogEdition = 4;

}  // namespace

std::vector<MenuBarMenu> MenuBarMenus(int customerCode, bool lockItemEnabled) {
    std::vector<MenuBarMenu> menus = {
        {"File",
         {{kQuitCommand, "Quit"},
          {40048, "About"},
          {40044, "Send Communication Log to Vantrel"},
          {40045, "Send Maintenance Log to Vantrel"},
          {40087, "Send Test Corvane Message"},
          {40088, "Send Test Email"},
          {40089, "Send Test FTP File"}}},
        {"Setup",
         {{40041, "Track Setup"},
          {40069, "Communications Setup"},
          {40043, "Contact Information"},
          {40026, "Defaul Values"},  // the device's own spelling
          {40100, "Enable Vehicle Reader"},
          {40042, "Memorized Data Maintenance"},
          {40064, "Portable Reader Identifier"},
          {40025, "User Field Names Setup"},
          {40057, "Barcode Setup"},
          {40058, "Barcode Text Translation"},
          {kLockSetupCommand, "Lock Setup Parameters", lockItemEnabled},
          {40071, "Setup Password"},
          {40052, "OEM Folder Setup"}}},
        {"Inventory",
         {{40032, "View Track Inventory"},
          {40051, "Move Track Inventory"},
          {40040, "Send Track Inventory"},
          {40080, "Send All Track Inventory (Excel File)"},
          {kSendDwqxTagLogCommand, "Send DWQX Tag Log"},
          {40047, "Find Rail Vehicle"},
          {40035, "Delete All Track Inventory"}}},
        {"View",
         {{40046, "Last Tag Read"},
          {40050, "Message Status"},
          {40078, "Delete Pending Messages"},
          {40023, "Communication Log"},
          {40024, "Maintenance Log"}}},
    };
    if (customerCode != kTagLogEdition) {
        std::vector<MenuBarItem>& inventory = menus[2].items;
        std::erase_if(inventory, [](const MenuBarItem& item) { return item.id == kSendDwqxTagLogCommand; });
    }
    return menus;
}

}  // namespace ui
