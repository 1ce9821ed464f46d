#include "ui/dialogs/setup/communications_setup.h"

#include <string>
#include <vector>

#include "core/store/store.h"
#include "ui/dialogs/setup/clock_forwarding_dialogs.h"
#include "ui/dialogs/setup/ftp_setup_dialogs.h"
#include "ui/dialogs/setup/host_email_dialogs.h"
#include "ui/dialogs/setup/setup_form.h"

namespace ui::setup {

namespace {

struct SubDialog {
    const char* button;
    void (*open)(program::Device&);
};

// In the order of the dialog's buttons.
constexpr SubDialog kSubDialogs[] = {
    {"Corvane TCP/IP Setup",
     [](program::Device& d) {
         HostLinkSetupDialog({d.Store().GetSettings(), d.Shell()});
     }},
    {"Email Setup", EmailSetupDialog},
    {"Email Addresses",
     [](program::Device& d) {
         EmailAddressesDialog({d.Store().GetSettings(), d.Shell()});
     }},
    {"Email Default Subject",
     [](program::Device& d) {
         EmailDefaultSubjectDialog({d.Store().GetSettings(), d.Shell()});
     }},
    {"FTP Server Setup", FtpServersDialog},
    {"Automatic Clock Update", ClockUpdateDialog},
    {"Bluetooth Tag Transmit", BluetoothTagSetupDialog},
    {"Network Tag Transmit", NetworkTagSetupDialog},
};

}  // namespace

void CommunicationsSetupDialog(program::Device& device) {
    platform::DialogRequest request;
    request.name = "Communications Setup";
    for (const SubDialog& sub : kSubDialogs) request.buttons.emplace_back(sub.button);
    request.buttons.emplace_back(kFinish);
    request.defaultButton = static_cast<int>(request.buttons.size()) - 1;
    for (;;) {
        const platform::DialogResult result = device.Shell().RunDialog(request);
        const SubDialog* chosen = nullptr;
        for (const SubDialog& sub : kSubDialogs) {
            if (result.button == sub.button) chosen = &sub;
        }
        if (!chosen) return;  // Finish, or the window closed
        chosen->open(device);
    }
}

}  // namespace ui::setup
