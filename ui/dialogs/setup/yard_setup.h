#pragma once

#include "ui/dialogs/setup/track_setup.h"

// The yards, when the edition groups its tracks in yards. User-interface thread only.
namespace ui::setup {

// "Yard Setup": the yards in use sorted by name (case ignored), with "Track Setup", "Add", "Delete",
// "Rename" and "Finish"; every button but Add and Finish works on the selected yard ("You must select a
// yard.", caption "Yard Setup"). Track Setup makes the yard current (not while a track inventory runs in
// another one) and opens "Track Setup" on its tracks. Add and Rename ask the name (10 characters): "A yard
// name was not entered.", "The yard name already exists." (case ignored). Rename carries the new name to the
// vehicles of the yard and to the current yard. Delete asks first, refuses a yard with vehicles on its
// tracks, and leaves nothing of the yard's tracks behind.
void YardSetupDialog(const TrackSetupParts& parts);

}  // namespace ui::setup
