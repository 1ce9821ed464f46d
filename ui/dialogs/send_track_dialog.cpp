#include "ui/dialogs/send_track_dialog.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/records/record_layout.h"
#include "inventory/tag_text.h"
#include "inventory/track_sending.h"
#include "platform/shell.h"
#include "ui/dialogs/dialog_reopen_guard.h"

namespace ui {

namespace {

constexpr char kRequestCaption[] = "Request Transmission";

// The eight switches of the dialog and the choice each stands for.
struct FlagControl {
    const char* label;
    bool inventory::TrackSendChoices::*choice;
};

constexpr FlagControl kFlagControls[] = {
    {send_dialog::kSendT94, &inventory::TrackSendChoices::sendT94},
    {send_dialog::kSendEdiText, &inventory::TrackSendChoices::sendEdiText},
    {send_dialog::kSendExcelText, &inventory::TrackSendChoices::sendExcelText},
    {send_dialog::kSendEmail, &inventory::TrackSendChoices::sendEmail},
    {send_dialog::kSendFtp, &inventory::TrackSendChoices::sendFtp},
    {send_dialog::kSendMakerFtp, &inventory::TrackSendChoices::sendMakerFtp},
    {send_dialog::kSendHost, &inventory::TrackSendChoices::sendHost},
    {send_dialog::kDeleteAfterSending, &inventory::TrackSendChoices::deleteAfterSending},
};

std::vector<std::string> OrientationChoices() {
    std::vector<std::string> texts;
    for (int code = core::kNorthSouth; code <= core::kEastWest; ++code) {
        texts.emplace_back(core::OrientationText(code));
    }
    return texts;
}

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

// The in-use tracks' names, sorted ("All" first under customer code 17).
std::vector<std::string> TrackChoices(const inventory::TrackSending& sending) {
    std::vector<std::string> names = sending.TrackNames();
    if (sending.OffersAllTracks()) names.insert(names.begin(), send_dialog::kAllTracks);
    return names;
}

platform::DialogRequest BuildRequest(const inventory::TrackSending& sending, int track,
                                     const std::vector<std::string>& choices) {
    using Kind = platform::DialogControl::Kind;
    const inventory::TrackSendChoices shown = sending.ChoicesOf(track);
    platform::DialogRequest request;
    request.name = kSendTrackDialogName;
    platform::DialogControl trackList{send_dialog::kTrack, Kind::List, sending.TrackName(track), choices};
    trackList.answersOnChoice = true;  // choosing a track shows its settings, choosing "All" asks at once
    request.controls.push_back(trackList);
    request.controls.push_back({send_dialog::kOrientation, Kind::List,
                                std::string(core::OrientationText(shown.orientation)), OrientationChoices()});
    for (const FlagControl& control : kFlagControls) {
        request.controls.push_back({control.label, Kind::Check, shown.*control.choice ? "1" : "0", {}});
    }
    request.buttons = {send_dialog::kSendButton, send_dialog::kCancelButton};
    request.closeButton = send_dialog::kCancelButton;
    return request;
}

inventory::TrackSendChoices ChoicesEntered(const std::vector<platform::DialogControl>& entered) {
    inventory::TrackSendChoices choices;
    choices.orientation = inventory::OrientationChoice(ValueOf(entered, send_dialog::kOrientation));
    for (const FlagControl& control : kFlagControls) choices.*control.choice = ValueOf(entered, control.label) == "1";
    return choices;
}

}  // namespace

inventory::SendDialogOutcome SendTrackDialog::Run(inventory::TrackSending& sending, int sendTrack) {
    inventory::SendDialogOutcome outcome;
    const std::vector<std::string> choices = TrackChoices(sending);
    int shown = sending.FirstShown(sendTrack);
    if (shown == -1) return outcome;  // no track in use: the dialog has nothing to send
    outcome.sendTrack = shown;

    platform::DialogRequest request = BuildRequest(sending, shown, choices);
    DialogReopenGuard guard;
    for (;;) {
        const platform::DialogResult result = shell_.RunDialog(request);
        const std::string chosen = result.Value(send_dialog::kTrack);

        if (chosen == send_dialog::kAllTracks) {
            // Choosing "All" asks at once; the dialog then closes, not as Send.
            const platform::BoxResult answer =
                shell_.MessageBox("Do you want to send all tracks?", kRequestCaption, platform::BoxButtons::YesNo,
                                  platform::BoxIcon::Question);
            if (answer == platform::BoxResult::Yes) sending.OfferSendAll();
            return outcome;
        }
        if (result.button == send_dialog::kTrack) {
            const int track = sending.FindTrack(chosen);
            if (track != -1) {
                shown = track;
                outcome.sendTrack = track;
                request = BuildRequest(sending, track, choices);
            }
            continue;
        }
        if (result.button != send_dialog::kSendButton) return outcome;

        const int track = sending.FindTrack(chosen);
        if (track == -1) {
            sending.TrackMissing();
            return outcome;
        }
        outcome.sendTrack = track;

        // Choosing another track shows that track's settings; what the clerk changed after the choice
        // stays as entered.
        std::vector<platform::DialogControl> entered = result.controls;
        if (track != shown) {
            const platform::DialogRequest fresh = BuildRequest(sending, track, choices);
            for (const platform::DialogControl& control : fresh.controls) {
                if (control.label == send_dialog::kTrack) continue;
                if (ValueOf(entered, control.label) == ValueOf(request.controls, control.label)) {
                    SetValue(entered, control.label, control.value);
                }
            }
            shown = track;
        }

        const platform::Status sent = sending.Send(track, ChoicesEntered(entered));
        if (sent.ok()) {
            outcome.sent = true;
            return outcome;
        }
        shell_.MessageBox(std::string(sent.message()), kRequestCaption, platform::BoxButtons::Ok,
                          platform::BoxIcon::Error);
        if (!guard.MayReopen(result)) {
            sending.ClosedAfterRefusals();
            return outcome;
        }
        request.controls = entered;
    }
}

}  // namespace ui
