/*
 * Lets the clerk pick a track and the way its inventory goes out, stores those choices in the
 * track record and requests the transmission. The dialog is plain data: a request is built from
 * the stored record, the shell runs it, and a loop decides from the returned button and values
 * whether to show it again, give up or send. Controls are matched by label throughout, so each
 * label must be unique within the dialog. Until a Send passes its check the work is done on
 * copies, and the track tables stay unchanged.
 */
#include "inventory/send_track_dialog.h"

#include <algorithm>
#include <cstdint>

#include "core/records/record_layout.h"
#include "core/records/track_records.h"
#include "inventory/dialog_reopen_guard.h"
#include "inventory/tag_text.h"

namespace inventory {

namespace {

constexpr int kAllTracksEdition = 17;

// The eight switches of the dialog and where each lives in the track record.
struct FlagControl {
    const char* label;
    std::uint8_t core::TrackRecord::*flag;
};

// Used in both directions: BuildRequest turns each flag into a check box, and a Send writes each
// check box back to its flag. A switch added here is therefore shown and stored without further
// code.
constexpr FlagControl kFlagControls[] = {
    {send_dialog::kSendT94, &core::TrackRecord::sendT94},
    {send_dialog::kSendEdiText, &core::TrackRecord::sendEdiText},
    {send_dialog::kSendExcelText, &core::TrackRecord::sendExcelText},
    {send_dialog::kSendEmail, &core::TrackRecord::sendEmail},
    {send_dialog::kSendFtp, &core::TrackRecord::sendFtp},
    {send_dialog::kSendMakerFtp, &core::TrackRecord::sendMakerFtp},
    {send_dialog::kSendHost, &core::TrackRecord::sendHost},
    {send_dialog::kDeleteAfterSending, &core::TrackRecord::deleteAfterSending},
};

std::vector<std::string> OrientationChoices() {
    std::vector<std::string> texts;
    for (int code = core::kNorthSouth; code <= core::kEastWest; ++code) {
        texts.emplace_back(core::OrientationText(code));
    }
    return texts;
}

// An absent label gives the same empty text as a control without a value, so callers cannot tell
// the two apart.
std::string ValueOf(const std::vector<platform::DialogControl>& controls, std::string_view label) {
    for (const platform::DialogControl& control : controls) {
        if (control.label == label) return control.value;
    }
    return {};
}

void SetValue(std::vector<platform::DialogControl>& controls, std::string_view label, const std::string& value) {
    for (platform::DialogControl& control : controls) {
        if (control.label == label) control.value = value;
    }
}

}  // namespace

SendTrackDialog::SendTrackDialog(InventoryContext& context) : context_(context) {}

std::vector<std::string> SendTrackDialog::TrackChoices() const {
    std::vector<std::string> names;
    for (int i = 0; i < core::kTrackCount; ++i) {
        const core::TrackRecord track = context_.tracks.GetTrackData(i);
        if (track.inUse == 1) names.emplace_back(core::TextOf(track.name));
    }
    // Sorted before "All" is put in front; sorting afterwards would move "All" in among the track
    // names.
    std::sort(names.begin(), names.end());
    if (context_.settings.GetOptionsRecord().CustomerCode == kAllTracksEdition) {
        names.insert(names.begin(), send_dialog::kAllTracks);
    }
    return names;
}

// The values come from the stored record, not from an earlier answer. The index must be a valid
// one, as it is used without a check.
platform::DialogRequest SendTrackDialog::BuildRequest(int track, const std::vector<std::string>& choices) const {
    using Kind = platform::DialogControl::Kind;
    const core::TrackRecord record = context_.tracks.GetTrackData(track);
    platform::DialogRequest request;
    request.name = kSendTrackDialogName;
    platform::DialogControl trackList{send_dialog::kTrack, Kind::List, std::string(core::TextOf(record.name)), choices};
    trackList.answersOnChoice = true;  // choosing a track shows its settings, choosing "All" asks at once
    request.controls.push_back(trackList);
    request.controls.push_back({send_dialog::kOrientation, Kind::List,
                                std::string(core::OrientationText(record.orientation)), OrientationChoices()});
    // Exactly 1 shows as checked; a flag holding any other value shows as unchecked.
    for (const FlagControl& control : kFlagControls) {
        request.controls.push_back({control.label, Kind::Check, record.*control.flag == 1 ? "1" : "0", {}});
    }
    request.buttons = {send_dialog::kSendButton, send_dialog::kCancelButton};
    request.closeButton = send_dialog::kCancelButton;
    return request;
}

SendDialogOutcome SendTrackDialog::SendTrackInventoryDialog(int sendTrack) {
    core::FunctionTrace trace(context_.diagnostics, "SendTrackInventoryDialog");
    SendDialogOutcome outcome;
    const std::vector<std::string> choices = TrackChoices();

    int shown = -1;
    // The range is tested first, so that -1 or an index past the table does not reach
    // GetTrackData.
    if (sendTrack >= 0 && sendTrack < core::kTrackCount && context_.tracks.GetTrackData(sendTrack).inUse == 1) {
        shown = sendTrack;
    } else {
        // Falls back to the first real name in sorted order: with "All", "EAST", "WEST" the dialog
        // opens on EAST. If the lookup fails, shown stays -1 and counts as no track.
        for (const std::string& name : choices) {
            if (name == send_dialog::kAllTracks) continue;
            shown = context_.tracks.FindTrackIndex(name);
            break;
        }
    }
    if (shown == -1) {
        // No track in use: the dialog has nothing to send.
        context_.diagnostics.WriteMaintLog("Send Track Inventory: no track to send");
        return outcome;
    }
    // Set before the dialog runs, so that a Cancel also reports the track that was on display.
    outcome.sendTrack = shown;

    platform::DialogRequest request = BuildRequest(shown, choices);
    // Lives outside the loop so that it sees the successive refused answers. It is asked after a
    // refused Send, not after a mere change of track.
    DialogReopenGuard guard;
    for (;;) {
        const platform::DialogResult result = context_.shell.RunDialog(request);
        const std::string chosen = result.Value(send_dialog::kTrack);

        // Handled before the lookups below, because "All" stands for no single track in the
        // tables.
        if (chosen == send_dialog::kAllTracks) {
            // Choosing "All" asks at once; the dialog then closes, not as Send.
            const platform::BoxResult answer =
                context_.shell.MessageBox("Do you want to send all tracks?", "Request Transmission",
                                          platform::BoxButtons::YesNo, platform::BoxIcon::Question);
            // The callback is tested first because calling an empty std::function throws.
            if (answer == platform::BoxResult::Yes && offerSendAll_) offerSendAll_();
            return outcome;
        }
        if (result.button == send_dialog::kTrack) {
            const int track = context_.tracks.FindTrackIndex(chosen);
            if (track != -1) {
                shown = track;
                outcome.sendTrack = track;
                // Built anew from the chosen track's record, which drops switches changed for the
                // previous track. A name that is not found leaves the request as it was.
                request = BuildRequest(track, choices);
            }
            continue;
        }
        if (result.button != send_dialog::kSendButton) return outcome;

        const int track = context_.tracks.FindTrackIndex(chosen);
        if (track == -1) {
            context_.diagnostics.DataTrap("Could not find track - SendTrackInventoryDialog", -1, 0);
            return outcome;
        }
        outcome.sendTrack = track;

        // Choosing another track shows that track's settings; what the clerk changed after the choice
        // stays as entered.
        std::vector<platform::DialogControl> entered = result.controls;
        // Handles a new track that arrives together with Send. A value equal to the one on display
        // was not touched and is replaced by the new track's. Say the shown track has email "1"
        // and FTP "0", the new track has both "0", and the clerk checked FTP: email becomes "0"
        // and FTP stays "1".
        if (track != shown) {
            const platform::DialogRequest fresh = BuildRequest(track, choices);
            for (const platform::DialogControl& control : fresh.controls) {
                if (control.label == send_dialog::kTrack) continue;
                if (ValueOf(entered, control.label) == ValueOf(request.controls, control.label)) {
                    SetValue(entered, control.label, control.value);
                }
            }
            shown = track;
        }

        // Starts from the full stored record, so that fields the dialog does not show survive the
        // update.
        core::TrackRecord record = context_.tracks.GetTrackData(track);
        const std::uint8_t orientation = OrientationChoice(ValueOf(entered, send_dialog::kOrientation));
        if (orientation != 0) record.orientation = orientation;  // no choice keeps the track's orientation
        for (const FlagControl& control : kFlagControls) {
            record.*control.flag = ValueOf(entered, control.label) == "1" ? 1 : 0;
        }
        // The file formats and the delete switch are no way of sending: T94 checked alone is
        // refused. The flags were set in a local copy, so a refusal leaves the stored track as it
        // was.
        if (record.sendEmail != 1 && record.sendFtp != 1 && record.sendMakerFtp != 1 && record.sendHost != 1) {
            context_.shell.MessageBox("You must check a method for sending the track consist.", "Request Transmission",
                                      platform::BoxButtons::Ok, platform::BoxIcon::Error);
            if (!guard.MayReopen(result)) {
                context_.diagnostics.WriteMaintLog("Send Track Inventory closed after repeated refused entries");
                return outcome;
            }
            // The entered values are shown again and also become the baseline against which the
            // next Send looks for untouched controls.
            request.controls = entered;
            continue;
        }
        // Stored before the request, because the port is given the track's index and not the
        // settings. The delete choice likewise travels in the record; the last argument is true
        // whatever the clerk chose.
        context_.tracks.UpdateTrackData(track, record, true);
        context_.transmission.SendTrackInventory(track, true, true);
        outcome.sent = true;
        return outcome;
    }
}

}  // namespace inventory
