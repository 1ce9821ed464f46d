#include "ui/dialogs/inventory_dialogs.h"
#include "core/logs/diagnostics.h"
#include "core/store/store.h"
#include "inventory/inventory.h"
#include "reports/transmission_requests.h"
#include "tags/tag_format.h"

namespace ui {

InventoryDialogs::InventoryDialogs(program::Device& device)
    : device_(device),
      select_({device.Options(), device.Store().GetSettings(), device.Store().GetTracks(), device.Store().GetVehicles(),
               device.Store().GetStoreFiles(), device.Shell()}),
      entry_(
          {device.Diagnostics(), device.Store(), device.Formats(), device.Clock(), device.Inventory(), device.Shell()},
          state_),
      fields_({device.Diagnostics(), device.Store().GetSettings(), device.Store().GetTracks(),
               device.Store().GetVehicles(), device.Store().GetStoreFiles(), device.Formats(), device.Shell()},
              state_),
      serials_({device.Diagnostics(), device.Store().GetVehicles(), device.Store().GetSerialNumbers(),
                device.SerialCollection(), device.Formats(), device.Clock(), device.Shell()},
               state_),
      vehicleData_({device.Diagnostics(), device.Store().GetVehicles(), device.Formats(), device.Shell()}, state_,
                   fields_, serials_),
      comments_(device.Store().GetTracks(), device.Shell()),
      commands_({device.Store().GetSettings(), device.Store().GetTracks(), device.Store().GetVehicles(),
                 device.Store().GetStoreFiles(), device.Shell()},
                state_, entry_, vehicleData_),
      trackView_({device.Diagnostics(), device.Store().GetTracks(), device.Store().GetVehicles(), device.Formats(),
                  device.Inventory(), device.Shell()},
                 state_, commands_, comments_),
      move_({device.Diagnostics(), device.Store().GetTracks(), device.Store().GetVehicles(),
             device.Store().GetStoreFiles(), device.Formats(), device.Shell()},
            state_, commands_, select_),
      deleteAll_({device.Diagnostics(), device.Store(), device.Options(), device.Shell()}),
      displayed_({device.Diagnostics(), device.Store().GetVehicles(), device.Store().GetStoreFiles(), device.Shell()}),
      find_({device.Diagnostics(), device.Store().GetVehicles(), device.Formats(), device.Clock(), device.Options(),
             device.Shell()},
            state_),
      sendAll_({device.Diagnostics(), device.Store().GetSettings(), device.Store().GetTracks(),
                device.Store().GetStoreFiles(), device.Transmission(), device.Shell()}),
      messages_({device.Diagnostics(), device.Store().GetSettings(), device.Store().GetTracks(),
                 device.Store().GetOutputQueue(), device.Shell()}) {
    device_.Inventory().SetOfferSendAll([this] { sendAll_.OfferSendAll(); });
    sendAll_.SetDeleteAllInventory([this] { return deleteAll_.DeleteAllTrackInventory(); });
}

// The device keeps its callback beyond this object's life unless it is emptied here; a later call
// would reach a destroyed sendAll_.
InventoryDialogs::~InventoryDialogs() { device_.Inventory().SetOfferSendAll({}); }

void InventoryDialogs::ViewTrackInventory() {
    // The selection stays open after each track viewed, until "Return".
    for (;;) {
        const int track = select_.ChooseTrack(kTrackSelectDialogName, -1);
        if (track == -1) return;
        state_.viewedTrack = track;
        trackView_.Show();
        device_.Shell().Repaint();
    }
}

void InventoryDialogs::MoveTrackInventory() {
    const int track = select_.ChooseTrack(kTrackSelectDialogName, -1);
    if (track == -1) return;
    // The move takes its source track from the state, so this comes before MoveFrom.
    state_.viewedTrack = track;
    move_.MoveFrom();
}

void InventoryDialogs::SendTrackInventoryDialog() {
    // The track that comes back is kept, so the next opening starts from it.
    state_.sendTrack = device_.Inventory().SendTrackInventoryDialog(state_.sendTrack).sendTrack;
}

}  // namespace ui
