/*
 * Builds the data of the main window's menu bar: titles, item texts, command ids and enabled
 * states. MenuBarMenus first lays out the full set of menus and then takes out the item that
 * belongs to one customer code only. It keeps no state, so a change of customer code or lock state
 * shows only when it is called again.
 */
#include "ui/window/menu_bar.h"
#include "program/menu_commands.h"

namespace ui {

namespace menu = program::menu;

namespace commands = program::menu;

namespace {

// The customer code whose Inventory menu keeps the tag log item.
constexpr int kTagLogEdition = 4;

}  // namespace

std::vector<MenuBarMenu> MenuBarMenus(int customerCode, bool lockItemEnabled) {
    // Items leave out the third value and so take the default, enabled; Lock Setup Parameters is
    // the one that sets it, from lockItemEnabled.
    std::vector<MenuBarMenu> menus = {
        {"File",
         {{kQuitCommand, "Quit"},
          {commands::kAbout, "About"},
          {commands::kSendCommLog, "Send Communication Log to Vantrel"},
          {commands::kSendMaintLog, "Send Maintenance Log to Vantrel"},
          {commands::kSendTestHostMessage, "Send Test Corvane Message"},
          {commands::kSendTestEmail, "Send Test Email"},
          {commands::kSendTestFtpFile, "Send Test FTP File"}}},
        {"Setup",
         {{commands::kTrackSetup, "Track Setup"},
          {commands::kCommunicationsSetup, "Communications Setup"},
          {commands::kContactInformation, "Contact Information"},
          {commands::kDefaultValues, "Defaul Values"},  // the device's own spelling
          {commands::kEnableVehicleReader, "Enable Vehicle Reader"},
          {commands::kMemorizedDataMaintenance, "Memorized Data Maintenance"},
          {commands::kPortableReaderIdentifier, "Portable Reader Identifier"},
          {commands::kUserFieldNamesSetup, "User Field Names Setup"},
          {commands::kBarcodeSetup, "Barcode Setup"},
          {commands::kBarcodeTextTranslation, "Barcode Text Translation"},
          {kLockSetupCommand, "Lock Setup Parameters", lockItemEnabled},
          {commands::kSetupPassword, "Setup Password"},
          {commands::kOemFolderSetup, "OEM Folder Setup"},
          {commands::kLoadSetupFile, "Load Setup File"}}},
        {"Inventory",
         {{commands::kViewTrackInventory, "View Track Inventory"},
          {commands::kMoveTrackInventory, "Move Track Inventory"},
          {commands::kSendTrackInventory, "Send Track Inventory"},
          {commands::kSendAllTrackInventory, "Send All Track Inventory (Excel File)"},
          {kSendDwqxTagLogCommand, "Send DWQX Tag Log"},
          {commands::kFindRailVehicle, "Find Rail Vehicle"},
          {commands::kDeleteAllTrackInventory, "Delete All Track Inventory"}}},
        {"View",
         {{commands::kLastTagRead, "Last Tag Read"},
          {commands::kMessageStatus, "Message Status"},
          {commands::kDeletePendingMessages, "Delete Pending Messages"},
          {commands::kViewCommLog, "Communication Log"},
          {commands::kViewMaintLog, "Maintenance Log"}}},
    };
    // Every other customer code loses the item altogether; it is not merely greyed, as the lock
    // item is.
    if (customerCode != kTagLogEdition) {
        // Found by position: 2 is the Inventory menu in the list above. Putting another menu in
        // front of it means changing this index. It has to be a reference, or the removal would
        // change a copy only.
        std::vector<MenuBarItem>& inventory = menus[2].items;
        // Removal goes by command id, so the item's text and its place in the menu can change
        // freely.
        std::erase_if(inventory, [](const MenuBarItem& item) { return item.id == kSendDwqxTagLogCommand; });
    }
    return menus;
}

}  // namespace ui
