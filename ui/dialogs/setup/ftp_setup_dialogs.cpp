#include "ui/dialogs/setup/ftp_setup_dialogs.h"

#include <string>

#include "core/records/record_layout.h"
#include "ui/dialogs/setup/entry_checks.h"
#include "ui/dialogs/setup/server_accounts.h"
#include "ui/dialogs/setup/setup_form.h"

namespace ui::setup {

namespace {

std::string Text(std::string_view text) { return std::string(text); }

constexpr char kCaption[] = "Status";
constexpr char kEnabled[] = "Enabled";
constexpr char kServerName[] = "Server Name";
constexpr char kIpAddress[] = "IP Address";
constexpr char kPort[] = "Listening Port";
constexpr char kPath[] = "File Path";
constexpr char kUser[] = "User Name";
constexpr char kPassword[] = "Password";
constexpr char kCaFile[] = "TLS CA File";  // one file for the four servers, kept in "maker accounts.conf"
constexpr int kCaFileLength = 200;
constexpr int kIpLength = 15;

// Takes the size from the array type itself, so a field's limit follows the record's layout. One
// place is kept for the terminating zero: a char[41] allows 40 characters.
template <std::size_t N>
constexpr int Capacity(const char (&)[N]) {
    return static_cast<int>(N) - 1;
}

// Used for the buttons, for recognising the pressed one and for the form's title, so the three
// cannot drift apart. Servers count from 0 inside and from 1 on screen.
std::string ServerButton(int server) { return "FTP Server Setup " + std::to_string(server + 1); }

std::optional<Refusal> CheckServerEntry(const platform::DialogResult& r) {
    if (auto refusal = Refused(core::CheckFtpAddress(FieldText(r, kIpAddress)))) return refusal;
    if (auto refusal = Refused(core::CheckFtpNameOrAddress(FieldText(r, kServerName), FieldText(r, kIpAddress)))) {
        return refusal;
    }
    return Refused(core::CheckFtpPort(Checked(r, kEnabled), FieldText(r, kPort)));
}

// The server's checks first, then the certificate authority file's name.
std::optional<Refusal> CheckFtpEntry(const platform::DialogResult& r) {
    if (std::optional<Refusal> refusal = CheckServerEntry(r)) return refusal;
    if (HasControlCharacter(FieldText(r, kCaFile))) {
        return Refusal{"The TLS CA File name cannot hold control characters.", kCaption};
    }
    return std::nullopt;
}

}  // namespace

void FtpServersDialog(const ServerAccountParts& parts) {
    for (;;) {
        platform::DialogRequest request;
        request.name = "FTP Server Setup";
        for (int server = 0; server < core::kFtpSetupCount; ++server) request.buttons.push_back(ServerButton(server));
        request.buttons.push_back(kFinish);
        request.defaultButton = core::kFtpSetupCount;
        const platform::DialogResult result = parts.shell.RunDialog(request);
        int chosen = -1;
        for (int server = 0; server < core::kFtpSetupCount; ++server) {
            if (result.button == ServerButton(server)) chosen = server;
        }
        if (chosen == -1) return;  // Finish, or the window closed
        FtpSetupDialog(parts, chosen);
    }
}

void FtpSetupDialog(const ServerAccountParts& parts, int server) {
    if (server < 0 || server >= core::kFtpSetupCount) return;
    core::Settings& settings = parts.settings;
    const core::FtpSetupRecord stored = settings.GetFTPSetupData(server);
    platform::DialogRequest request;
    request.name = "FTP Setup";
    request.title = ServerButton(server);
    request.controls = {CheckBox(kEnabled, stored.enabled == 1),
                        TextField(kServerName, Text(core::TextOf(stored.serverName)), Capacity(stored.serverName)),
                        TextField(kIpAddress, Text(core::TextOf(stored.ipAddress)), kIpLength),
                        TextField(kPort, Text(core::TextOf(stored.port)), Capacity(stored.port)),
                        TextField(kPath, Text(core::TextOf(stored.path)), Capacity(stored.path)),
                        TextField(kUser, Text(core::TextOf(stored.userName)), Capacity(stored.userName)),
                        PasswordField(kPassword, "", Capacity(stored.password)),
                        TextField(kCaFile, ShownFtpCaFile(parts), kCaFileLength),
                        TlsChoiceControl(ShownFtpTls(parts, server))};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    form.SetPassword(kPassword, Text(core::TextOf(stored.password)));
    const platform::DialogResult result = form.Run(CheckFtpEntry);
    if (result.button != kOk) return;

    core::FtpSetupRecord ftp = settings.GetFTPSetupData(server);
    ftp.enabled = Checked(result, kEnabled) ? 1 : 0;
    core::SetText(ftp.serverName, std::string(Trimmed(FieldText(result, kServerName))).c_str());
    core::SetText(ftp.ipAddress, std::string(Trimmed(FieldText(result, kIpAddress))).c_str());
    // A server not enabled keeps whatever port text it was given.
    core::SetText(ftp.port, std::string(Trimmed(FieldText(result, kPort))).c_str());
    core::SetText(ftp.path, FieldText(result, kPath).c_str());
    core::SetText(ftp.userName, FieldText(result, kUser).c_str());
    core::SetText(ftp.password, form.Password(result, kPassword).c_str());
    settings.UpdateFTPSetupData(server, ftp);
    // A changed server deserves its errors logged again at once.
    const std::uint8_t noErrors[8] = {};
    settings.FtpStatus().UpdateFTPSetupStatus(server, noErrors, 0);
    StoreFtpCaFile(parts, std::string(Trimmed(FieldText(result, kCaFile))));
    StoreFtpTls(parts, server, AnsweredTls(result));
}

}  // namespace ui::setup
