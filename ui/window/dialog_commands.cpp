#include "ui/window/dialog_commands.h"

#include "core/logs/diagnostics.h"
#include "program/menu_commands.h"

namespace ui {

namespace menu = program::menu;

std::span<const DialogCommands::Row> DialogCommands::Commands() {
    static constexpr Row kCommands[] = {
        {menu::kManuallyEnterTagInfo, [](DialogCommands& c) { c.dialogs_.ManualTagEntry(); }},
        {menu::kDisplayPreviousTag, [](DialogCommands& c) { c.dialogs_.ShowPreviousTag(); }},
        {menu::kDisplayNextTag, [](DialogCommands& c) { c.dialogs_.ShowNextTag(); }},
        {menu::kUserFields,
         [](DialogCommands& c) {
             c.dialogs_.State().editedVehicle = -1;
             c.dialogs_.EditUserFields();
         }},
        {menu::kSystemMaintFields,
         [](DialogCommands& c) {
             c.dialogs_.State().editedVehicle = -1;
             c.dialogs_.EditSystemFields();
         }},
        {menu::kDeleteTagData, [](DialogCommands& c) { c.dialogs_.DeleteDisplayedTag(); }},
        {menu::kComments,
         [](DialogCommands& c) {
             c.dialogs_.State().editedVehicle = -1;
             c.dialogs_.EditComments();
         }},
        {menu::kAssignToSpot, [](DialogCommands& c) { c.dialogs_.AssignSpot(); }},
        {menu::kSerialNumbers,
         [](DialogCommands& c) {
             c.dialogs_.State().editedVehicle = -1;
             c.dialogs_.EditSerialNumbers();
         }},
        {menu::kViewTrackInventory,
         [](DialogCommands& c) {
             c.dialogs_.SelectYardFirst();
             c.dialogs_.ViewTrackInventory();
         }},
        {menu::kMoveTrackInventory,
         [](DialogCommands& c) {
             c.dialogs_.SelectYardFirst();
             c.dialogs_.MoveTrackInventory();
         }},
        {menu::kSendTrackInventory,
         [](DialogCommands& c) {
             c.dialogs_.SelectYardFirst();
             c.dialogs_.State().sendTrack = -1;
             c.dialogs_.SendTrackInventoryDialog();
         }},
        {menu::kSendAllTrackInventory,
         [](DialogCommands& c) {
             if (c.device_.Options().YardsEnabled == 0) {
                 c.dialogs_.OfferSendAll();
             } else {
                 c.dialogs_.SendAllTrackInventoryDialog(SendAllForm::Yards);
             }
         }},
        {menu::kFindRailVehicle, [](DialogCommands& c) { c.dialogs_.FindRailVehicle(); }},
        {menu::kDeleteAllTrackInventory,
         [](DialogCommands& c) {
             c.device_.Diagnostics().WriteMaintLog("Manual clear inventory request");
             c.dialogs_.SelectYardFirst();
             (void)c.dialogs_.DeleteAllTrackInventory();  // a No changes nothing
         }},
        {menu::kMessageStatus, [](DialogCommands& c) { c.dialogs_.ShowMessageStatus(); }},
        {menu::kDeletePendingMessages, [](DialogCommands& c) { c.dialogs_.DeletePendingMessages(); }},
    };
    return kCommands;
}

bool DialogCommands::Handles(int id) { return program::FindMenuCommand(Commands(), id) != nullptr; }

bool DialogCommands::Run(int id) {
    const Row* command = program::FindMenuCommand(Commands(), id);
    if (command == nullptr || !device_.Started() || device_.Ended()) return false;
    command->run(*this);
    device_.Shell().Repaint();  // the window is updated after every dialog
    return true;
}

}  // namespace ui
