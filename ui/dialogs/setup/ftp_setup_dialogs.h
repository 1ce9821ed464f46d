#pragma once

#include "ui/dialogs/setup/server_accounts.h"

// The FTP servers of the communications setup. User-interface thread only.
namespace ui::setup {

// "FTP Server Setup": the buttons "FTP Server Setup 1" to "FTP Server Setup 4", each opening that server's
// setup, and "Finish".
void FtpServersDialog(const ServerAccountParts& parts);

// "FTP Setup" of server 0-3, titled "FTP Server Setup <n>": "Enabled", "Server Name" 40, "IP Address" 15,
// "Listening Port" 4, "File Path" 40, "User Name" 20, "Password" 20 (hidden). Refuses, in order (caption
// "Status"): an IP address given that is not a dotted address, a server name and an IP address both given,
// and only when the server is enabled a port that is not all digits or above 5000; a server not enabled keeps
// any port text. Stored through UpdateFTPSetupData, and the server's error status starts afresh.
void FtpSetupDialog(const ServerAccountParts& parts, int server);

}  // namespace ui::setup
