#pragma once

#include <functional>

namespace core {
class Diagnostics;
class Settings;
class StoreFiles;
class TrackTables;
}  // namespace core
namespace platform {
class Shell;
}  // namespace platform
namespace reports {
class TransmissionRequests;
}  // namespace reports

namespace ui {

inline constexpr char kSendAllDialogName[] = "Send All Track Inventory";

// Labels of the dialog's check boxes and its buttons.
namespace send_all_dialog {
inline constexpr char kSendEmail[] = "Send via an Email";
inline constexpr char kSendFtp[] = "Send to FTP Server (see Setup)";
inline constexpr char kSendMakerFtp[] = "Send to Vantrel's FTP Server";
inline constexpr char kDeleteAfterSending[] = "Delete track inventory after sending";
inline constexpr char kSend[] = "Send";
inline constexpr char kCancel[] = "Cancel";
}  // namespace send_all_dialog

// The two forms of the dialog: the working tracks alone, or (the menu command with yards in use) the yards.
enum class SendAllForm { Tracks, Yards };

// "Send All Track Inventory": the All Tracks record's ways of sending, and the spreadsheet of all tracks
// sent by them. The plain form sends the working tracks once; the yards form sends every yard that has
// something to send, one after the other, and comes back to the current yard. User-interface thread only.
class SendAllDialog {
  public:
    // The parts it uses; each must outlive the object.
    struct Parts {
        core::Diagnostics& diagnostics;
        core::Settings& settings;
        core::TrackTables& tracks;
        core::StoreFiles& storeFiles;
        reports::TransmissionRequests& transmission;
        platform::Shell& shell;
    };
    explicit SendAllDialog(const Parts& parts);
    ~SendAllDialog();

    SendAllDialog(const SendAllDialog&) = delete;
    SendAllDialog& operator=(const SendAllDialog&) = delete;

    // The all-tracks check of the menu command (without yards) and of the send dialog's "All": the plain
    // dialog when some track in use is to be sent even when empty or has a vehicle, otherwise a message.
    void OfferSendAll();
    void SendAllTrackInventoryDialog(SendAllForm form);

    // What the transmission runs after an all-tracks send that deletes the inventory: the delete command
    // (it asks first). While the yards form goes through the yards it is held back and run once at the end,
    // so that the yards not sent yet are never deleted unsent.
    void SetDeleteAllInventory(std::function<bool()> command) { deleteAll_ = std::move(command); }

  private:
    // Some in-use track of the working tables holds a vehicle or is sent even when empty.
    bool SomethingToSend() const;
    void SendYards();
    void DeleteAfterSending();

    Parts parts_;
    std::function<bool()> deleteAll_;
    bool sendingYards_ = false;
    bool deleteWhenDone_ = false;
};

}  // namespace ui
