#pragma once

#include "ui/dialogs/setup/server_accounts.h"
#include "ui/dialogs/setup/setup_form.h"

namespace comm {
class BluetoothTagLink;
class ClockSynchronisation;
}  // namespace comm

// The communications setup dialogs of the clock update and the tag forwarding. Each reads the stored values
// when it opens and stores them on an OK that passes the setup lock and its checks; Cancel stores nothing.
// User-interface thread only.
namespace ui::setup {

// "Automtaic Clock Update" (so captioned on the device): "Corvane Software" (the host link's TIME request) or
// "National Institute of Standards" (the internet daytime service), at most one: "You cannot select more than
// one method for updating the clock." (caption "Automatic Clock Update"). Neither ticked: no automatic update.
// "NIST Server" names the daytime server ("host" or "host:port", kept in the accounts file; empty: the
// default), refused when it is neither.
void ClockUpdateDialog(const ServerAccountParts& parts, comm::ClockSynchronisation& clockRequests);

// "Bluetooth Tag Transmission Setup": the three switches, "Port" (the COM port number 0 to 9, 2 characters),
// "Byte Size", "Baud Rate", "Parity" and "Stop Bits" from their lists. Refuses, in order (caption "Bluetooth
// Comm Port"): an empty port, one not all digits, one above 9. Stored and saved, and the port is reopened with
// the new setup (closed for good when the transmit is switched off).
void BluetoothTagSetupDialog(const SavedSetupParts& parts, comm::BluetoothTagLink& bluetoothLink);

// "Network TCP/IP Tag Transmission Setup": the three switches, "IP Address" (15 characters) and "Port" (6).
// Refuses, in order (caption "TCP/IP Tag Setup"): an empty port, one not all digits, one above 9999, an empty
// address, one that is not a dotted address. Stored and saved.
void NetworkTagSetupDialog(const SavedSetupParts& parts);

}  // namespace ui::setup
