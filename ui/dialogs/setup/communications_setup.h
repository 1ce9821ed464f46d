#pragma once

#include "ui/dialogs/setup/server_accounts.h"

namespace comm {
class BluetoothTagLink;
class ClockSynchronisation;
}  // namespace comm
namespace core {
class StoreFiles;
}  // namespace core

// "Communications Setup": one button for each of the communications dialogs (the host link, the e-mail
// setup, the send-to addresses, the default subject, the four FTP servers, the automatic clock update and the
// Bluetooth and network tag transmission) and "Finish". User-interface thread only.
namespace ui::setup {

// What the communications dialogs use between them.
struct CommunicationsParts {
    ServerAccountParts accounts;
    core::StoreFiles& storeFiles;
    comm::BluetoothTagLink& bluetoothLink;
    comm::ClockSynchronisation& clockRequests;
};

void CommunicationsSetupDialog(const CommunicationsParts& parts);

}  // namespace ui::setup
