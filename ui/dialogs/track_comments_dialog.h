#pragma once

#include "program/device.h"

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
    explicit TrackCommentsDialog(program::Device& device) : device_(device) {}

    void Edit(int track);

  private:
    program::Device& device_;
};

}  // namespace ui
