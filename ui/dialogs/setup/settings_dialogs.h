#pragma once

#include "ui/dialogs/setup/setup_form.h"

// The setup dialogs of single settings records: contact information, default values, the reader identifier,
// the user field names and the OEM folders. Each reads the stored values when it opens and stores them on an
// OK that passes the setup lock and its checks; Cancel stores nothing. User-interface thread only.
namespace ui::setup {

// "Contact Information": company, location and contact (40 characters each), telephone and fax (20), e-mail (40).
void ContactInformationDialog(const SetupParts& parts);

// "Default Values": the default vehicle initials (4 characters, offered from the memorized initials; upper case
// and blank-filled before the check "Illegal vehicle initial.") and the default track orientation.
void DefaultValuesDialog(const SetupParts& parts);

// "Handheld Reader Identifier": up to 10 characters.
void ReaderIdentifierDialog(const SetupParts& parts);

// "User Field Name Setup": the names of User 1 to User 7, 20 characters each. Cancel loads the PC's setup
// file when one is waiting, without any message; not while the setup is locked, since the lock guards every
// setup change.
void UserFieldNamesDialog(const SetupFileParts& parts);

// "OEM Folder Setup": the transmit and status folders, 39 characters each.
void OemFolderDialog(const SetupParts& parts);

}  // namespace ui::setup
