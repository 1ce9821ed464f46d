#pragma once

namespace core {
class TrackTables;
}  // namespace core
namespace platform {
class Shell;
}  // namespace platform

namespace ui {

inline constexpr char kTrackCommentsDialogName[] = "Email Comments";

namespace track_comments {
inline constexpr char kText[] = "T94 Comments & Email Text";
inline constexpr char kOk[] = "OK";
inline constexpr char kCancel[] = "Cancel";
inline constexpr int kLength = 100;
}  // namespace track_comments

// The track's comment text that its reports and e-mails carry ("Email Comments"): up to 100 characters,
// stored in the track record on OK. User-interface thread only.
class TrackCommentsDialog {
  public:
    TrackCommentsDialog(core::TrackTables& tracks, platform::Shell& shell) : tracks_(tracks), shell_(shell) {}

    void Edit(int track);

  private:
    core::TrackTables& tracks_;
    platform::Shell& shell_;
};

}  // namespace ui
