#include "ui/dialogs/setup/track_options.h"

#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "core/records/track_records.h"
#include "core/saves/store_files.h"
#include "core/tables/track_tables.h"
#include "ui/dialogs/setup/setup_form.h"

namespace ui::setup {

namespace {

// Makes a string of its own from the view that TextOf gives, as the control builders and the
// joining with + need one.
std::string Text(std::string_view text) { return std::string(text); }

// The labels are also the keys for reading the answers, and the three layout texts are the values
// the radio group returns, so each must be the same text when shown and when read.
constexpr char kSendAs[] = "Send As";
constexpr char kSendT94[] = "Send as a T94 File";
constexpr char kSendEdi[] = "Send as a Text File (EDI Format)";
constexpr char kSendExcel[] = "Send as a Text File (Excel Format)";
constexpr char kViaEmail[] = "Send via an Email";
constexpr char kViaFtp[] = "Send to FTP Server (see Setup)";
constexpr char kViaMakerFtp[] = "Send to Vantrel's FTP Server";
constexpr char kViaHost[] = "Send to Corvane";
constexpr char kDeleteAfter[] = "Delete track inventory after sending";
constexpr char kAutoSend[] = "Automatically send at end of track";
constexpr char kSendEmpty[] = "Send empty track";
constexpr char kSendCaption[] = "Send Track Setup";

// The send parameters of a track, as the dialog sets them.
void CopySendParameters(const core::TrackRecord& from, core::TrackRecord& to) {
    // Leaves the rest of the target alone, such as its name, T94 codes and comments. A send
    // parameter added to the dialog must be added here too, or it will not reach the other tracks.
    to.sendT94 = from.sendT94;
    to.sendEdiText = from.sendEdiText;
    to.sendExcelText = from.sendExcelText;
    to.sendEmail = from.sendEmail;
    to.sendFtp = from.sendFtp;
    to.sendMakerFtp = from.sendMakerFtp;
    to.sendHost = from.sendHost;
    to.deleteAfterSending = from.deleteAfterSending;
    to.autoSend = from.autoSend;
    to.sendEmptyTrack = from.sendEmptyTrack;
}

}  // namespace

void TrackTypeDialog(const TrackParts& parts, int track) {
    core::TrackTables& tracks = parts.tracks;
    platform::DialogRequest request;
    request.name = "Track Type";
    request.controls = {CheckBox("Use track spots", tracks.GetTrackData(track).useSpots == 1)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, parts.settings, request);
    const platform::DialogResult result = form.Run(nullptr);
    if (result.button != kOk) return;
    core::TrackRecord record = tracks.GetTrackData(track);
    record.useSpots = Checked(result, "Use track spots") ? 1 : 0;
    tracks.UpdateTrackData(track, record, core::Saving::Now);
}

void T94TrackDataDialog(const TrackParts& parts, int track) {
    core::TrackTables& tracks = parts.tracks;
    const core::TrackRecord stored = tracks.GetTrackData(track);
    platform::DialogRequest request;
    request.name = "T94 Track Data";
    request.controls = {Heading("Track Name", "Track: " + Text(core::TextOf(stored.name))),
                        TextField("AEM Site", Text(core::TextOf(stored.aemSite)), sizeof stored.aemSite - 1),
                        TextField("Location", Text(core::TextOf(stored.location)), sizeof stored.location - 1),
                        TextField("Yard", Text(core::TextOf(stored.yard)), sizeof stored.yard - 1),
                        TextField("Track", Text(core::TextOf(stored.trackCode)), sizeof stored.trackCode - 1),
                        TextField("Zone", Text(core::TextOf(stored.zone)), sizeof stored.zone - 1),
                        TextField("Spot", Text(core::TextOf(stored.spotCode)), sizeof stored.spotCode - 1)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, parts.settings, request);
    const platform::DialogResult result = form.Run(nullptr);
    if (result.button != kOk) return;
    core::TrackRecord record = tracks.GetTrackData(track);
    core::SetText(record.aemSite, FieldText(result, "AEM Site").c_str());
    core::SetText(record.location, FieldText(result, "Location").c_str());
    core::SetText(record.yard, FieldText(result, "Yard").c_str());
    core::SetText(record.trackCode, FieldText(result, "Track").c_str());
    core::SetText(record.zone, FieldText(result, "Zone").c_str());
    core::SetText(record.spotCode, FieldText(result, "Spot").c_str());
    tracks.UpdateTrackData(track, record, core::Saving::Now);
}

void SendTrackSetupDialog(const TrackParts& parts, int track) {
    core::TrackTables& tracks = parts.tracks;
    platform::Shell& shell = parts.shell;
    const core::TrackRecord stored = tracks.GetTrackData(track);
    const std::string layout = stored.sendEdiText == 1 ? kSendEdi : (stored.sendExcelText == 1 ? kSendExcel : kSendT94);
    platform::DialogRequest request;
    request.name = "Send Track Inventory Setup";
    request.controls = {RadioGroup(kSendAs, layout, {kSendT94, kSendEdi, kSendExcel}),
                        CheckBox(kViaEmail, stored.sendEmail == 1),
                        CheckBox(kViaFtp, stored.sendFtp == 1),
                        CheckBox(kViaMakerFtp, stored.sendMakerFtp == 1),
                        CheckBox(kViaHost, stored.sendHost == 1),
                        CheckBox(kDeleteAfter, stored.deleteAfterSending == 1),
                        CheckBox(kAutoSend, stored.autoSend == 1),
                        CheckBox(kSendEmpty, stored.sendEmptyTrack == 1)};
    request.buttons = {kOk, kCancel};
    SetupForm form(shell, parts.settings, request);
    const platform::DialogResult result = form.Run([](const platform::DialogResult& r) -> std::optional<Refusal> {
        if (!Checked(r, kViaEmail) && !Checked(r, kViaFtp) && !Checked(r, kViaMakerFtp) && !Checked(r, kViaHost)) {
            return Refusal{"You must check a method for sending the track consist.", kSendCaption};
        }
        return std::nullopt;
    });
    if (result.button != kOk) return;

    core::TrackRecord chosen = tracks.GetTrackData(track);
    // Exactly one layout; a value that is none of the three keeps the T94 file.
    const std::string as = result.Value(kSendAs);
    chosen.sendEdiText = as == kSendEdi ? 1 : 0;
    chosen.sendExcelText = as == kSendExcel ? 1 : 0;
    chosen.sendT94 = chosen.sendEdiText == 0 && chosen.sendExcelText == 0 ? 1 : 0;
    chosen.sendEmail = Checked(result, kViaEmail) ? 1 : 0;
    chosen.sendFtp = Checked(result, kViaFtp) ? 1 : 0;
    chosen.sendMakerFtp = Checked(result, kViaMakerFtp) ? 1 : 0;
    chosen.sendHost = Checked(result, kViaHost) ? 1 : 0;
    chosen.deleteAfterSending = Checked(result, kDeleteAfter) ? 1 : 0;
    chosen.autoSend = Checked(result, kAutoSend) ? 1 : 0;
    chosen.sendEmptyTrack = Checked(result, kSendEmpty) ? 1 : 0;

    const bool all =
        shell.MessageBox("Do you want to update all the tracks with these same Send parameters?", kSendCaption,
                         platform::BoxButtons::YesNo, platform::BoxIcon::Question) == platform::BoxResult::Yes;
    {
        const core::SaveBatch batch(parts.storeFiles);
        tracks.UpdateTrackData(track, chosen, core::Saving::Now);
        if (all) {
            for (int i = 0; i < core::kTrackCount; ++i) {
                if (i == track) continue;
                core::TrackRecord other = tracks.GetTrackData(i);
                CopySendParameters(chosen, other);
                tracks.UpdateTrackData(i, other, core::Saving::Now);
            }
        }
    }
    if (all) {
        shell.MessageBox("All the tracks' Send parameters have been updated.", kSendCaption, platform::BoxButtons::Ok,
                         platform::BoxIcon::Information);
    }
}

void EmailCommentsDialog(const TrackParts& parts, int track) {
    core::TrackTables& tracks = parts.tracks;
    const core::TrackRecord stored = tracks.GetTrackData(track);
    platform::DialogRequest request;
    request.name = "Email Comments";
    request.title = "T94 Comments & Email Text - " + Text(core::TextOf(stored.name));
    request.controls = {TextField("T94 Comment", Text(core::TextOf(stored.t94Comment)), sizeof stored.t94Comment - 1),
                        TextField("Email Text", Text(core::TextOf(stored.emailText)), sizeof stored.emailText - 1)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, parts.settings, request);
    const platform::DialogResult result = form.Run(nullptr);
    if (result.button != kOk) return;
    core::TrackRecord record = tracks.GetTrackData(track);
    core::SetText(record.t94Comment, FieldText(result, "T94 Comment").c_str());
    core::SetText(record.emailText, FieldText(result, "Email Text").c_str());
    tracks.UpdateTrackData(track, record, core::Saving::Now);
}

}  // namespace ui::setup
