#pragma once

#include "ui/dialogs/setup/setup_form.h"

// The setup lock's own dialogs and the PC's setup file. User-interface thread only.
namespace ui::setup {

// "Setup Password": the check box "Password Protection Enabled" and the password with its re-entry (10
// characters each, hidden). OK passes the setup lock, then refuses, in order: "The two password fields are
// empty.", "The password field contain all blanks.", "The two password fields do not match." (caption "Setup
// Password"); otherwise the protection switch and the password are stored. Opened on an unlocked setup both
// fields show the stored password (hidden); on a locked one they show nothing.
void SetupPasswordDialog(const SetupParts& parts);

// "Load Setup File": after the setup lock, the PC's setup file is loaded into the running program (the
// vehicles in memory are emptied until the next start) and the outcome shown under the caption "Load Setup
// File": "The PC's Setup File has been loaded." (information), "The PC's Setup File cannot be found." or
// "The PC's Setup File is bad." (error; the settings file is then read again).
void LoadSetupFile(const SetupFileParts& parts);

}  // namespace ui::setup
