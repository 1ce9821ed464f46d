#pragma once

#include "program/device.h"
#include "ui/dialogs/delete_all_inventory.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/displayed_tag_commands.h"
#include "ui/dialogs/find_vehicle_dialog.h"
#include "ui/dialogs/message_status_dialog.h"
#include "ui/dialogs/move_dialogs.h"
#include "ui/dialogs/rail_vehicle_data_dialog.h"
#include "ui/dialogs/send_all_dialog.h"
#include "ui/dialogs/serial_number_dialogs.h"
#include "ui/dialogs/track_commands.h"
#include "ui/dialogs/track_comments_dialog.h"
#include "ui/dialogs/track_select_dialog.h"
#include "ui/dialogs/track_view_dialog.h"
#include "ui/dialogs/vehicle_entry_dialog.h"
#include "ui/dialogs/vehicle_field_dialogs.h"

namespace ui {

// The track view, move, entry, vehicle, send and message dialogs of the main window on one program, with
// the state they share. Each entry operation opens its dialog and returns when it has closed; the dialogs
// read the store afresh whenever they are shown and store every change at once.
//
// While it exists it is the program's "All" choice of the send dialog and the inventory delete that an
// all-tracks send asks for (both are plugged into the Device at construction and unplugged at destruction),
// so a program has at most one. User-interface thread only; the Device must outlive it.
class InventoryDialogs {
  public:
    explicit InventoryDialogs(program::Device& device);
    ~InventoryDialogs();

    InventoryDialogs(const InventoryDialogs&) = delete;
    InventoryDialogs& operator=(const InventoryDialogs&) = delete;

    DialogState& State() { return state_; }

    // Track view and move.
    void ViewTrackInventory();
    void MoveTrackInventory();
    void SelectYardFirst() { select_.SelectYardFirst(); }
    void ManualTagEntry() { entry_.ManualTagEntry(); }
    bool DeleteAllTrackInventory() { return deleteAll_.DeleteAllTrackInventory(); }

    // The vehicle on the main screen (state.editedVehicle -1) or the one state.editedVehicle names.
    void EditUserFields() { fields_.EditUserFields(); }
    void EditSystemFields() { fields_.EditSystemFields(); }
    void EditComments() { fields_.EditComments(); }
    void AssignSpot() { fields_.AssignSpot(); }
    void EditSerialNumbers() { serials_.EditSerialNumbers(); }
    void ShowPreviousTag() { displayed_.ShowPreviousTag(); }
    void ShowNextTag() { displayed_.ShowNextTag(); }
    void DeleteDisplayedTag() { displayed_.DeleteDisplayedTag(); }
    void FindRailVehicle() { find_.FindRailVehicle(); }

    // Sending and messages.
    void SendTrackInventoryDialog();  // for state.sendTrack
    void OfferSendAll() { sendAll_.OfferSendAll(); }
    void SendAllTrackInventoryDialog(SendAllForm form) { sendAll_.SendAllTrackInventoryDialog(form); }
    void ShowMessageStatus() { messages_.ShowMessageStatus(); }
    void DeletePendingMessages() { messages_.DeletePendingMessages(); }

  private:
    program::Device& device_;
    DialogState state_;
    TrackSelectDialog select_;
    VehicleEntryDialog entry_;
    VehicleFieldDialogs fields_;
    SerialNumberDialogs serials_;
    RailVehicleDataDialog vehicleData_;
    TrackCommentsDialog comments_;
    TrackCommands commands_;
    TrackViewDialog trackView_;
    MoveDialogs move_;
    DeleteAllInventory deleteAll_;
    DisplayedTagCommands displayed_;
    FindVehicleDialog find_;
    SendAllDialog sendAll_;
    MessageStatusDialog messages_;
};

}  // namespace ui
