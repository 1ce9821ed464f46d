#pragma once

#include "ui/dialogs/setup/setup_form.h"

// The barcode scanner's setup. User-interface thread only.
namespace ui::setup {

// "Barcode Setup": "Enable Barcode Translations", "Default Start Code" (2 digits) and "Default Barcode Field"
// ("Maint 1", "Maint 2" and the seven user fields by name). Refuses, in order (caption "Barcode Setup"): an
// empty start code, "Code was not entered in the Start Code field"; one not all digits, "Start Code must be
// all digits".
void BarcodeSetupDialog(const SetupParts& parts);

// "Barcode Text Translation": the in-use entries of the 1000-entry table in the order of their codes, each
// shown as its code and text, with "Add", "Edit", "Delete" and "Finish". "Edit" and "Delete" need a chosen
// entry ("You must select a code to edit." / "... to delete.", caption "Barcode Text"); "Delete" passes the
// setup lock and clears the entry. "Add" and "Edit" open "Barcode Add/Edit": "Code" (5 digits) and "Text"
// (20 characters), refused in order (caption "Barcode Add/Edit"): "Code was not entered in Code field.",
// "Code must be all digits.", "Code already exists." (another entry's code), "No text was entered in the
// Text field.", and for a new entry a full table.
void BarcodeTextDialog(const SetupParts& parts);

}  // namespace ui::setup
