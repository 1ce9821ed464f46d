#include "ui/window/dialog_commands.h"

#include <algorithm>
#include <array>

#include "core/logs/diagnostics.h"
#include "program/menu_commands.h"

namespace ui {

namespace {

namespace menu = program::menu;

constexpr std::array kCommands = {
    menu::kManuallyEnterTagInfo,
    menu::kDisplayPreviousTag,
    menu::kDisplayNextTag,
    menu::kUserFields,
    menu::kSystemMaintFields,
    menu::kDeleteTagData,
    menu::kComments,
    menu::kAssignToSpot,
    menu::kViewTrackInventory,
    menu::kMoveTrackInventory,
    menu::kSendTrackInventory,
    menu::kSendAllTrackInventory,
    menu::kFindRailVehicle,
    menu::kDeleteAllTrackInventory,
    menu::kMessageStatus,
    menu::kDeletePendingMessages,
};

}  // namespace

bool DialogCommands::Handles(int id) { return std::find(kCommands.begin(), kCommands.end(), id) != kCommands.end(); }

bool DialogCommands::Run(int id) {
    if (!Handles(id) || !device_.Started() || device_.Ended()) return false;
    InventoryDialogs& d = dialogs_;
    switch (id) {
        case menu::kManuallyEnterTagInfo:
            d.ManualTagEntry();
            break;
        case menu::kDisplayPreviousTag:
            d.ShowPreviousTag();
            break;
        case menu::kDisplayNextTag:
            d.ShowNextTag();
            break;
        case menu::kUserFields:
            d.State().editedVehicle = -1;
            d.EditUserFields();
            break;
        case menu::kSystemMaintFields:
            d.State().editedVehicle = -1;
            d.EditSystemFields();
            break;
        case menu::kDeleteTagData:
            d.DeleteDisplayedTag();
            break;
        case menu::kComments:
            d.State().editedVehicle = -1;
            d.EditComments();
            break;
        case menu::kAssignToSpot:
            d.AssignSpot();
            break;
        case menu::kViewTrackInventory:
            d.SelectYardFirst();
            d.ViewTrackInventory();
            break;
        case menu::kMoveTrackInventory:
            d.SelectYardFirst();
            d.MoveTrackInventory();
            break;
        case menu::kSendTrackInventory:
            d.SelectYardFirst();
            d.State().sendTrack = -1;
            d.SendTrackInventoryDialog();
            break;
        case menu::kSendAllTrackInventory:
            if (device_.Options().YardsEnabled == 0) {
                d.OfferSendAll();
            } else {
                d.SendAllTrackInventoryDialog(true);
            }
            break;
        case menu::kFindRailVehicle:
            d.FindRailVehicle();
            break;
        case menu::kDeleteAllTrackInventory:
            device_.Diagnostics().WriteMaintLog("Manual clear inventory request");
            d.SelectYardFirst();
            (void)d.DeleteAllTrackInventory();  // a No changes nothing
            break;
        case menu::kMessageStatus:
            d.ShowMessageStatus();
            break;
        case menu::kDeletePendingMessages:
            d.DeletePendingMessages();
            break;
        default:
            return false;
    }
    device_.Shell().Repaint();  // the window is updated after every dialog
    return true;
}

}  // namespace ui
