#pragma once

#include "ui/dialogs/setup/server_accounts.h"
#include "ui/dialogs/setup/setup_form.h"

// The communications setup dialogs of the host link and the e-mail sender. Each reads the stored values when
// it opens and stores them on an OK that passes the setup lock and its checks; Cancel stores nothing.
// User-interface thread only.
namespace ui::setup {

// "Corvane TCP/IP Setup": the handheld's own name and address (shown), "Server IP Address" (15 characters)
// and "Server Port" (4 digits). Refuses, in order (caption "Status"): "Invalid Server IP Address" (not a
// dotted address; "000.000.000.000" is the address of no host), "Server Port must be all digits", "Server Port
// must be between 0 and 5,000".
void HostLinkSetupDialog(const SetupParts& parts);

// "Email Setup": "SMTP Server" 40, "Domain Name" 20, "Port" 5 digits, "Reply Address" 40, "User Name" 20,
// "Password" 20 (hidden), and the mail server's "TLS CA File" (a PEM file trusted beside the system's store,
// kept in the accounts file). A port that is not all digits is refused: "Port must contain all digits."
// (caption "Email Server Setup"), and so is a file name with a control character.
void EmailSetupDialog(const ServerAccountParts& parts);

// "Email Address Setup": the first seven send-to addresses, 40 characters each.
void EmailAddressesDialog(const SetupParts& parts);

// "Email Default Subject": up to 200 characters.
void EmailDefaultSubjectDialog(const SetupParts& parts);

}  // namespace ui::setup
