#include "ui/dialogs/track_comments_dialog.h"

#include "core/records/record_layout.h"
#include "core/tables/track_tables.h"
#include "platform/shell.h"
#include "ui/screens/screen_text.h"

namespace ui {

void TrackCommentsDialog::Edit(int track) {
    namespace c = track_comments;
    if (track < 0 || track >= core::kTrackCount) return;
    core::TrackTables& tracks = tracks_;
    const core::TrackRecord record = tracks.GetTrackData(track);
    platform::DialogControl text{
        c::kText, platform::DialogControl::Kind::Text, std::string(core::TextOf(record.emailText)), {}};
    text.maxLength = c::kLength;
    platform::DialogRequest request;
    request.name = kTrackCommentsDialogName;
    request.title = "T94 Comments & Email Text - " + std::string(core::TextOf(record.name));
    request.controls = {text};
    request.buttons = {c::kOk, c::kCancel};
    request.closeButton = c::kCancel;
    request.focus = c::kText;
    const platform::DialogResult result = shell_.RunDialog(request);
    if (result.button != c::kOk) return;
    core::TrackRecord changed = tracks.GetTrackData(track);
    const std::string entered(Cut(result.Value(c::kText), c::kLength));
    core::SetText(changed.emailText, entered.c_str());
    tracks.UpdateTrackData(track, changed, core::Saving::Now);
}

}  // namespace ui
