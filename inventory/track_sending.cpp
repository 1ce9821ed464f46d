#include "inventory/track_sending.h"

#include <algorithm>

#include "core/records/record_layout.h"
#include "core/records/track_records.h"

namespace inventory {

namespace {

constexpr int kAllTracksEdition = 17;

// Where each choice lives in the track record.
struct FlagField {
    bool TrackSendChoices::*choice;
    std::uint8_t core::TrackRecord::*flag;
};

constexpr FlagField kFlagFields[] = {
    {&TrackSendChoices::sendT94, &core::TrackRecord::sendT94},
    {&TrackSendChoices::sendEdiText, &core::TrackRecord::sendEdiText},
    {&TrackSendChoices::sendExcelText, &core::TrackRecord::sendExcelText},
    {&TrackSendChoices::sendEmail, &core::TrackRecord::sendEmail},
    {&TrackSendChoices::sendFtp, &core::TrackRecord::sendFtp},
    {&TrackSendChoices::sendMakerFtp, &core::TrackRecord::sendMakerFtp},
    {&TrackSendChoices::sendHost, &core::TrackRecord::sendHost},
    {&TrackSendChoices::deleteAfterSending, &core::TrackRecord::deleteAfterSending},
};

}  // namespace

TrackSending::TrackSending(InventoryContext& context) : context_(context) {}

SendDialogOutcome TrackSending::OpenDialog(int sendTrack) {
    core::FunctionTrace trace(context_.diagnostics, "SendTrackInventoryDialog");
    return context_.forms.SendTrack(*this, sendTrack);
}

void TrackSending::OfferSendAll() const {
    if (offerSendAll_) offerSendAll_();
}

bool TrackSending::OffersAllTracks() const {
    return context_.settings.GetOptionsRecord().CustomerCode == kAllTracksEdition;
}

std::vector<std::string> TrackSending::TrackNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < core::kTrackCount; ++i) {
        const core::TrackRecord track = context_.tracks.GetTrackData(i);
        if (track.inUse == 1) names.emplace_back(core::TextOf(track.name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

int TrackSending::FirstShown(int sendTrack) const {
    if (sendTrack >= 0 && sendTrack < core::kTrackCount && context_.tracks.GetTrackData(sendTrack).inUse == 1) {
        return sendTrack;
    }
    const std::vector<std::string> names = TrackNames();
    if (!names.empty()) return context_.tracks.FindTrackIndex(names.front());
    context_.diagnostics.WriteMaintLog("Send Track Inventory: no track to send");
    return -1;
}

int TrackSending::FindTrack(const std::string& name) const { return context_.tracks.FindTrackIndex(name); }

std::string TrackSending::TrackName(int track) const {
    return std::string(core::TextOf(context_.tracks.GetTrackData(track).name));
}

TrackSendChoices TrackSending::ChoicesOf(int track) const {
    const core::TrackRecord record = context_.tracks.GetTrackData(track);
    TrackSendChoices choices;
    choices.orientation = record.orientation;
    for (const FlagField& field : kFlagFields) choices.*field.choice = record.*field.flag == 1;
    return choices;
}

platform::Status TrackSending::Send(int track, const TrackSendChoices& choices) {
    if (!choices.sendEmail && !choices.sendFtp && !choices.sendMakerFtp && !choices.sendHost) {
        return platform::Status::Refused("You must check a method for sending the track consist.");
    }
    core::TrackRecord record = context_.tracks.GetTrackData(track);
    if (choices.orientation != 0) record.orientation = choices.orientation;
    for (const FlagField& field : kFlagFields) record.*field.flag = choices.*field.choice ? 1 : 0;
    context_.tracks.UpdateTrackData(track, record, core::Saving::Now);
    context_.transmission.SendTrackInventory(track, SendOwner::Window, AfterSending::MayDeleteVehicles);
    return platform::Status::Ok();
}

void TrackSending::TrackMissing() {
    context_.diagnostics.DataTrap("Could not find track - SendTrackInventoryDialog", -1, 0);
}

void TrackSending::ClosedAfterRefusals() {
    context_.diagnostics.WriteMaintLog("Send Track Inventory closed after repeated refused entries");
}

}  // namespace inventory
