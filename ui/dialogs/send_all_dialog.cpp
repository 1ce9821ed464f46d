#include "ui/dialogs/send_all_dialog.h"

#include "core/logs/diagnostics.h"
#include "core/records/record_layout.h"
#include "core/saves/store_files.h"
#include "core/settings/settings.h"
#include "core/tables/track_tables.h"
#include "platform/shell.h"
#include "reports/transmission_requests.h"
#include "ui/dialogs/dialog_reopen_guard.h"
#include "ui/dialogs/dialog_support.h"

namespace ui {

namespace {

namespace s = send_all_dialog;
using Kind = platform::DialogControl::Kind;
constexpr char kCaption[] = "Send All Track Inventory";

// Ties a check box to its field in the track record, so that one table serves both to fill the
// boxes and to read them back.
struct FlagControl {
    const char* label;
    std::uint8_t core::TrackRecord::*flag;
};

constexpr FlagControl kFlags[] = {
    {s::kSendEmail, &core::TrackRecord::sendEmail},
    {s::kSendFtp, &core::TrackRecord::sendFtp},
    {s::kSendMakerFtp, &core::TrackRecord::sendMakerFtp},
    {s::kDeleteAfterSending, &core::TrackRecord::deleteAfterSending},
};

}  // namespace

SendAllDialog::SendAllDialog(const Parts& parts) : parts_(parts) {
    parts_.transmission.SetDeleteAllInventoryCommand([this] { DeleteAfterSending(); });
}

SendAllDialog::~SendAllDialog() { parts_.transmission.SetDeleteAllInventoryCommand({}); }

void SendAllDialog::DeleteAfterSending() {
    if (sendingYards_) {
        deleteWhenDone_ = true;
        return;
    }
    if (deleteAll_) (void)deleteAll_();  // false only when the clerk answered No: nothing to do then
}

bool SendAllDialog::SomethingToSend() const {
    const core::TrackTables& tracks = parts_.tracks;
    for (int i = 0; i < core::kTrackCount; ++i) {
        const core::TrackRecord track = tracks.GetTrackData(i);
        if (track.inUse == 1 && (track.sendEmptyTrack == 1 || tracks.GetTrackStatus(i).firstVehicle != -1)) return true;
    }
    return false;
}

void SendAllDialog::OfferSendAll() {
    if (SomethingToSend()) {
        SendAllTrackInventoryDialog(false);
        return;
    }
    Report(parts_.shell, "There are no rail vehicles on any of the tracks.  A message was not sent.", kCaption);
}

void SendAllDialog::SendAllTrackInventoryDialog(bool yardsForm) {
    core::FunctionTrace trace(parts_.diagnostics, "SendAllTrackInventoryDialog");
    core::TrackTables& tracks = parts_.tracks;
    const core::TrackRecord all = tracks.GetAllTracksData();
    platform::DialogRequest request;
    request.name = kSendAllDialogName;
    for (const FlagControl& flag : kFlags) {
        request.controls.push_back({flag.label, Kind::Check, all.*flag.flag == 1 ? "1" : "0", {}});
    }
    request.buttons = {s::kSend, s::kCancel};
    request.closeButton = s::kCancel;
    DialogReopenGuard guard;
    for (;;) {
        const platform::DialogResult result = parts_.shell.RunDialog(request);
        if (result.button != s::kSend) return;
        core::TrackRecord changed = tracks.GetAllTracksData();
        for (const FlagControl& flag : kFlags) changed.*flag.flag = result.Value(flag.label) == "1" ? 1 : 0;
        if (changed.sendEmail == 1 || changed.sendFtp == 1 || changed.sendMakerFtp == 1) {
            tracks.UpdateAllTracksData(changed);
            break;
        }
        Refuse(parts_.shell, "You must check a method for sending the track consist.", "Request Transmission");
        if (!guard.MayReopen(result)) return;
        request.controls = result.controls;
    }
    if (!yardsForm) {
        // A report that could not be written is in the maintenance log.
        (void)parts_.transmission.SendAllTrackInventory(reports::Owner::Window, reports::Confirmation::Silent);
        return;
    }
    SendYards();
}

void SendAllDialog::SendYards() {
    core::TrackTables& tracks = parts_.tracks;
    const std::string remembered(core::TextOf(parts_.settings.GetSetupRecord().CurrentYard));
    bool sentOne = false;
    sendingYards_ = true;
    deleteWhenDone_ = false;
    for (int yard = 0; yard < core::kYardCount; ++yard) {
        if (tracks.GetYardData(yard).inUse != 1) continue;
        {
            const core::SaveBatch batch(parts_.storeFiles);
            (void)tracks.SelectYard(yard);  // the yard was just found: it is selected (its index comes back)  // an
                                            // in-use yard: 0, or its own index when already current
        }
        if (!SomethingToSend()) continue;
        // Only the first yard sent confirms its requests; a report that could not be written is in the
        // maintenance log.
        (void)parts_.transmission.SendAllTrackInventory(
            reports::Owner::Window, sentOne ? reports::Confirmation::Silent : reports::Confirmation::Box);
        sentOne = true;
    }
    sendingYards_ = false;
    if (!sentOne) {
        Report(parts_.shell,
               "There are no rail vehicles on any of the tracks in any of the yards.  Messages were not sent.",
               kCaption);
    }
    if (!remembered.empty()) {
        const int yard = tracks.FindYardIndex(remembered);
        if (yard != -1) {
            const core::SaveBatch batch(parts_.storeFiles);
            (void)tracks.SelectYard(yard);  // the yard was just found: it is selected (its index comes back)
        }
    }
    if (deleteWhenDone_) {
        deleteWhenDone_ = false;
        if (deleteAll_) (void)deleteAll_();  // false only when the clerk answered No
    }
}

}  // namespace ui
