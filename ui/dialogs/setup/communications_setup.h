#pragma once

#include "program/device.h"

// "Communications Setup": one button for each of the communications dialogs (the host link, the e-mail
// setup, the send-to addresses, the default subject, the four FTP servers, the automatic clock update and the
// Bluetooth and network tag transmission) and "Finish". User-interface thread only.
namespace ui::setup {

void CommunicationsSetupDialog(program::Device& device);

}  // namespace ui::setup
