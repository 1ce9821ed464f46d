#pragma once

#include "inventory/inventory_forms.h"

namespace inventory {
class TrackSending;
}  // namespace inventory
namespace platform {
class Shell;
}  // namespace platform

namespace ui {

inline constexpr char kSendTrackDialogName[] = "Send Track Inventory";

// Labels of the dialog's controls and its buttons.
namespace send_dialog {
inline constexpr char kTrack[] = "Track";
inline constexpr char kOrientation[] = "Inventory Orientation";
inline constexpr char kSendT94[] = "Send as a T94 File";
inline constexpr char kSendEdiText[] = "Send as a Text File (EDI Format)";
inline constexpr char kSendExcelText[] = "Send as a Text File (Excel Format)";
inline constexpr char kSendEmail[] = "Send via an Email";
inline constexpr char kSendFtp[] = "Send to FTP Server (see Setup)";
inline constexpr char kSendMakerFtp[] = "Send to Vantrel's FTP Server";
inline constexpr char kSendHost[] = "Send to Corvane";
inline constexpr char kDeleteAfterSending[] = "Delete track inventory after sending";
inline constexpr char kAllTracks[] = "All";
inline constexpr char kSendButton[] = "Send";
inline constexpr char kCancelButton[] = "Cancel";
}  // namespace send_dialog

// "Send Track Inventory" shown through the shell, its Send handed to inventory::TrackSending. A refused Send
// leaves the dialog open (shown again with the values entered). Choosing "All" (customer code 17) asks at
// once and closes the dialog. User-interface thread only.
class SendTrackDialog {
  public:
    explicit SendTrackDialog(platform::Shell& shell) : shell_(shell) {}

    inventory::SendDialogOutcome Run(inventory::TrackSending& sending, int sendTrack);

  private:
    platform::Shell& shell_;
};

}  // namespace ui
