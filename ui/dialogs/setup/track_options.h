#pragma once

namespace core {
class Settings;
class StoreFiles;
class TrackTables;
}  // namespace core
namespace platform {
class Shell;
}  // namespace platform

// The dialogs of one track that "Track Setup" opens for its selected track (index into the working track
// table). Each stores through the track table on an OK that passes the setup lock. User-interface thread only.
namespace ui::setup {

// What the dialogs of one track use: the track tables they store in, the settings of the setup lock, the
// saves a change to many tracks batches, the shell.
struct TrackParts {
    core::Settings& settings;
    core::TrackTables& tracks;
    core::StoreFiles& storeFiles;
    platform::Shell& shell;
};

// "Track Type": "Use track spots".
void TrackTypeDialog(const TrackParts& parts, int track);

// "T94 Track Data": the track's name shown, "AEM Site" 7, "Location" 10, "Yard" 2, "Track" 4, "Zone" 2 and
// "Spot" 2 characters.
void T94TrackDataDialog(const TrackParts& parts, int track);

// "Send Track Inventory Setup": one of the three file layouts, the four ways of sending (at least one:
// "You must check a method for sending the track consist.", caption "Send Track Setup") and the three
// switches; then "Do you want to update all the tracks with these same Send parameters?": Yes copies them to
// all 100 tracks and confirms "All the tracks' Send parameters have been updated.".
void SendTrackSetupDialog(const TrackParts& parts, int track);

// "Email Comments", titled "T94 Comments & Email Text - <track>": the T94 comment (40 characters) and the
// text of the e-mail body (100 characters).
void EmailCommentsDialog(const TrackParts& parts, int track);

}  // namespace ui::setup
