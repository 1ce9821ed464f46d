#pragma once

#include "ui/dialogs/setup/track_options.h"

// The spots of one track of the working track table. User-interface thread only.
namespace ui::setup {

// "Spot Name Setup": "Total number of spots used " (3 digits), "From:" "North/West" or "South/East", and the
// spots "%03d Name: \"%s\"" with "Rename" for the selected one (dialog "Rename Track Spot", stored at once).
// OK passes the setup lock and the checks (caption "Spot Code Setup"): not digits, "The total number of spots
// must be all digits."; above 100, "You have exceeded the limit on allowable spots.  The system will enter
// the maximum number of spots allowed in this field." and the field shows 100 for the next OK.
void SpotNameSetupDialog(const TrackParts& parts, int track);

}  // namespace ui::setup
