#include "ui/dialogs/setup/host_email_dialogs.h"

#include <cstdio>
#include <string>

#include "core/records/record_layout.h"
#include "ui/dialogs/setup/entry_checks.h"
#include "ui/dialogs/setup/server_accounts.h"
#include "ui/dialogs/setup/setup_form.h"

namespace ui::setup {

namespace {

std::string Text(std::string_view text) { return std::string(text); }

constexpr char kServerIp[] = "Server IP Address";
constexpr char kServerPort[] = "Server Port";
constexpr int kHostPortLength = 4;
constexpr int kEmailPortLength = 5;
// Bounds both the loop that builds the fields and the loop that reads them back. Addresses from
// index 7 on are not shown and keep what the record holds.
constexpr int kEditedSendTo = 7;
constexpr char kCaFile[] = "TLS CA File";
constexpr int kCaFileLength = 200;  // the record holds ten; the dialog edits the first seven

// Takes the length from the array's type and leaves one place for the terminating null: a char[16]
// gives 15. A pointer does not compile here, so a member that stops being an array is noticed at
// once.
template <std::size_t N>
constexpr int Capacity(const char (&)[N]) {
    return static_cast<int>(N) - 1;
}

// Used when the fields are built and again when they are read, so the two cannot drift apart. The
// index counts from 0 and the label from 1: 0 gives "Send To 1". The buffer holds the 8 fixed
// characters, any int and the null.
std::string SendToLabel(int i) {
    char label[24];
    std::snprintf(label, sizeof label, "Send To %d", i + 1);
    return label;
}

}  // namespace

void HostLinkSetupDialog(const SetupParts& parts) {
    core::Settings& settings = parts.settings;
    const core::HostSetupRecord stored = settings.GetHostSetupData();
    const core::DeviceNetworkIdentity self = settings.GetDeviceNetworkIdentity();
    platform::DialogRequest request;
    request.name = "Corvane TCP/IP Setup";
    request.controls = {
        Heading("Device Name", Text(core::TextOf(self.hostName))),
        Heading("Device IP Address", Text(core::TextOf(self.ipAddress))),
        TextField(kServerIp, Text(core::TextOf(stored.serverIpAddress)), Capacity(stored.serverIpAddress)),
        TextField(kServerPort, stored.serverPort < 0 ? "" : std::to_string(stored.serverPort), kHostPortLength)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    const platform::DialogResult result = form.Run([](const platform::DialogResult& r) -> std::optional<Refusal> {
        if (auto refusal = Refused(core::CheckHostServerAddress(FieldText(r, kServerIp)))) return refusal;
        return Refused(core::CheckHostServerPort(FieldText(r, kServerPort)));
    });
    if (result.button != kOk) return;
    core::HostSetupRecord host = settings.GetHostSetupData();
    core::SetText(host.serverIpAddress, std::string(Trimmed(FieldText(result, kServerIp))).c_str());
    host.serverPort = *DigitsValue(FieldText(result, kServerPort));
    settings.UpdateHostSetupData(host);
}

void EmailSetupDialog(const ServerAccountParts& parts) {
    core::Settings& settings = parts.settings;
    const core::EmailSetupRecord stored = settings.GetEmailSetupData();
    platform::DialogRequest request;
    request.name = "Email Setup";
    request.controls = {
        TextField("SMTP Server", Text(core::TextOf(stored.smtpServer)), Capacity(stored.smtpServer)),
        TextField("Domain Name", Text(core::TextOf(stored.domainName)), Capacity(stored.domainName)),
        TextField("Port", std::to_string(stored.port), kEmailPortLength),
        TextField("Reply Address", Text(core::TextOf(stored.replyAddress)), Capacity(stored.replyAddress)),
        TextField("User Name", Text(core::TextOf(stored.userName)), Capacity(stored.userName)),
        PasswordField("Password", "", Capacity(stored.password)),
        TextField(kCaFile, ShownCaFile(parts), kCaFileLength),
        TlsChoiceControl(ShownSmtpTls(parts))};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    form.SetPassword("Password", Text(core::TextOf(stored.password)));
    const platform::DialogResult result = form.Run([](const platform::DialogResult& r) -> std::optional<Refusal> {
        if (auto refusal = Refused(core::CheckEmailPort(FieldText(r, "Port")))) return refusal;
        if (HasControlCharacter(FieldText(r, kCaFile))) {
            return Refusal{"The TLS CA File name cannot hold control characters.", "Email Server Setup"};
        }
        return std::nullopt;
    });
    if (result.button != kOk) return;
    core::EmailSetupRecord email = settings.GetEmailSetupData();
    core::SetText(email.smtpServer, std::string(Trimmed(FieldText(result, "SMTP Server"))).c_str());
    core::SetText(email.domainName, std::string(Trimmed(FieldText(result, "Domain Name"))).c_str());
    email.port = *DigitsValue(FieldText(result, "Port"));
    core::SetText(email.replyAddress, std::string(Trimmed(FieldText(result, "Reply Address"))).c_str());
    core::SetText(email.userName, FieldText(result, "User Name").c_str());
    core::SetText(email.password, form.Password(result, "Password").c_str());
    settings.UpdateEmailSetupData(email);
    StoreCaFile(parts, std::string(Trimmed(FieldText(result, kCaFile))));
    StoreSmtpTls(parts, AnsweredTls(result));
}

void EmailAddressesDialog(const SetupParts& parts) {
    core::Settings& settings = parts.settings;
    const core::EmailSetupRecord stored = settings.GetEmailSetupData();
    platform::DialogRequest request;
    request.name = "Email Address Setup";
    for (int i = 0; i < kEditedSendTo; ++i) {
        request.controls.push_back(
            TextField(SendToLabel(i), Text(core::TextOf(stored.sendTo[i])), Capacity(stored.sendTo[i])));
    }
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    const platform::DialogResult result = form.Run(nullptr);
    if (result.button != kOk) return;
    core::EmailSetupRecord email = settings.GetEmailSetupData();
    for (int i = 0; i < kEditedSendTo; ++i) {
        core::SetText(email.sendTo[i], std::string(Trimmed(FieldText(result, SendToLabel(i)))).c_str());
    }
    settings.UpdateEmailSetupData(email);
}

void EmailDefaultSubjectDialog(const SetupParts& parts) {
    core::Settings& settings = parts.settings;
    constexpr int kSubjectLength = 200;  // the record has room for more; the dialog takes 200
    platform::DialogRequest request;
    request.name = "Email Default Subject";
    request.controls = {
        TextField("Subject", Text(core::TextOf(settings.GetEmailSetupData().defaultSubject)), kSubjectLength)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    const platform::DialogResult result = form.Run(nullptr);
    if (result.button != kOk) return;
    core::EmailSetupRecord email = settings.GetEmailSetupData();
    core::SetText(email.defaultSubject, FieldText(result, "Subject").c_str());
    settings.UpdateEmailSetupData(email);
}

}  // namespace ui::setup
