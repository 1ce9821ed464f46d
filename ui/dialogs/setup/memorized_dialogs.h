#pragma once

#include "ui/dialogs/setup/setup_form.h"

namespace ui::setup {

// "Memorized Field Select": the fields with memorized lists ("Vehicle Initials", "Maintenance 1",
// "Maintenance 2" and the seven user fields under their names, "User <n>" while unnamed); "Select" opens
// "Memorized Fields Data" for the chosen one: its entries (up to 100), "Add" ("Add Memorized Data": one entry
// of 20 characters, 4 for the initials; empty: "Information was not entered in the data field.", caption "Add
// Memorized Data"; initials upper-cased and blank-filled, and refused unless legal: "Illegal vehicle initial.")
// and "Delete" (without a choice: "You must select memorized item to delete.", caption
// "Memorized Field Delete"). Each change passes the setup lock first and is saved at once. User-interface
// thread only.
void MemorizedDataDialog(const SavedSetupParts& parts);

}  // namespace ui::setup
