#pragma once

#include <functional>
#include <string>
#include <vector>

#include "inventory/inventory_context.h"
#include "platform/shell.h"

namespace inventory {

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

struct SendDialogOutcome {
    bool sent = false;   // closed with Send (the track's files were requested)
    int sendTrack = -1;  // the track last chosen in the list, -1 when none
};

// The "Send Track Inventory" dialog's logic: the dialog is shown through the shell; its Send button stores
// the chosen orientation and send settings in the track and asks the transmission port to send the track.
// A Send without a way of sending is refused and the dialog stays open (shown again with the values
// entered). User-interface thread only.
class SendTrackDialog {
  public:
    explicit SendTrackDialog(InventoryContext& context);

    // The "All" choice (customer code 17) after its question was answered Yes: the all-tracks check and
    // its dialog, which belong to the report layer. Unset: the choice only closes the dialog.
    void SetOfferSendAll(std::function<void()> offer) { offerSendAll_ = std::move(offer); }

    // sendTrack: the track shown first; -1 (or a track not in use) = the first listed track.
    SendDialogOutcome SendTrackInventoryDialog(int sendTrack);

  private:
    // The in-use tracks' names, sorted ("All" first under customer code 17).
    std::vector<std::string> TrackChoices() const;
    platform::DialogRequest BuildRequest(int track, const std::vector<std::string>& choices) const;

    InventoryContext& context_;
    std::function<void()> offerSendAll_;
};

}  // namespace inventory
