#pragma once

// The T94 location fields, comment and counter the T94 report cases give a track, so the expected T94
// files hold the same header lines whoever wrote the track.

#include "core/records/record_layout.h"
#include "core/records/track_records.h"

namespace testsupport {

inline void SetT94Location(core::TrackRecord& track, core::TrackStatusRecord& status, const char* comment) {
    core::SetText(track.aemSite, "ab");
    core::SetText(track.location, "Yard Location Long");
    core::SetText(track.yard, "y1");
    core::SetText(track.trackCode, "t7");
    core::SetText(track.zone, "z");
    core::SetText(track.spotCode, "s2");
    core::SetText(track.t94Comment, comment);
    status.t94Counter = 17;
}

}  // namespace testsupport
