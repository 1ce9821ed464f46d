#include "ui/dialogs/setup/communications_setup.h"

#include <string>
#include <vector>

#include "ui/dialogs/setup/clock_forwarding_dialogs.h"
#include "ui/dialogs/setup/ftp_setup_dialogs.h"
#include "ui/dialogs/setup/host_email_dialogs.h"
#include "ui/dialogs/setup/setup_form.h"

namespace ui::setup {

namespace {

struct SubDialog {
    const char* button;
    void (*open)(const CommunicationsParts&);
};

SetupParts CommSetupParts(const CommunicationsParts& p) { return {p.accounts.settings, p.accounts.shell}; }
SavedSetupParts CommSavedParts(const CommunicationsParts& p) {
    return {p.accounts.settings, p.storeFiles, p.accounts.shell};
}

// In the order of the dialog's buttons.
constexpr SubDialog kSubDialogs[] = {
    {"Corvane TCP/IP Setup", [](const CommunicationsParts& p) { HostLinkSetupDialog(CommSetupParts(p)); }},
    {"Email Setup", [](const CommunicationsParts& p) { EmailSetupDialog(p.accounts); }},
    {"Email Addresses", [](const CommunicationsParts& p) { EmailAddressesDialog(CommSetupParts(p)); }},
    {"Email Default Subject", [](const CommunicationsParts& p) { EmailDefaultSubjectDialog(CommSetupParts(p)); }},
    {"FTP Server Setup", [](const CommunicationsParts& p) { FtpServersDialog(p.accounts); }},
    {"Automatic Clock Update", [](const CommunicationsParts& p) { ClockUpdateDialog(p.accounts, p.clockRequests); }},
    {"Bluetooth Tag Transmit",
     [](const CommunicationsParts& p) { BluetoothTagSetupDialog(CommSavedParts(p), p.bluetoothLink); }},
    {"Network Tag Transmit", [](const CommunicationsParts& p) { NetworkTagSetupDialog(CommSavedParts(p)); }},
};

}  // namespace

void CommunicationsSetupDialog(const CommunicationsParts& parts) {
    platform::DialogRequest request;
    request.name = "Communications Setup";
    for (const SubDialog& sub : kSubDialogs) request.buttons.emplace_back(sub.button);
    request.buttons.emplace_back(kFinish);
    request.defaultButton = static_cast<int>(request.buttons.size()) - 1;
    for (;;) {
        const platform::DialogResult result = parts.accounts.shell.RunDialog(request);
        const SubDialog* chosen = nullptr;
        for (const SubDialog& sub : kSubDialogs) {
            if (result.button == sub.button) chosen = &sub;
        }
        if (!chosen) return;  // Finish, or the window closed
        chosen->open(parts);
    }
}

}  // namespace ui::setup
