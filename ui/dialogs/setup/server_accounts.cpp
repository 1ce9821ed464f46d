#include "ui/dialogs/setup/server_accounts.h"

#include <iterator>
#include <utility>
#include <vector>

#include "comm/clock_synchronisation.h"
#include "core/logs/diagnostics.h"
#include "core/settings/maker_accounts.h"
#include "core/settings/settings.h"
#include "platform/data_folder.h"
#include "ui/dialogs/setup/entry_checks.h"
#include "ui/dialogs/setup/setup_form.h"

namespace ui::setup {

namespace {

constexpr int kDaytimePort = 13;
const core::MakerAccounts kDefaults{};

bool Save(const ServerAccountParts& parts, const char* key, const std::string& value, std::string_view caption) {
    if (core::SaveAccountValues(parts.folder, {{key, value}})) return true;
    parts.diagnostics.WriteMaintLog(std::string("Could not write ") + std::string(core::kMakerAccountsFileName));
    ShowError(parts.shell, "The server setting could not be saved in \"maker accounts.conf\".", caption);
    return false;
}

}  // namespace

bool HasControlCharacter(std::string_view text) {
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // accented UTF-8 letters would count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    }
    return false;
}

std::string ShownCaFile(const ServerAccountParts& parts) {
    return core::LoadMakerAccounts(parts.folder, nullptr).smtpCaFile;
}

std::string ShownFtpCaFile(const ServerAccountParts& parts) {
    return core::LoadMakerAccounts(parts.folder, nullptr).ftpCaFile;
}

std::string ShownTimeServer(const ServerAccountParts& parts) {
    const core::MakerAccounts accounts = core::LoadMakerAccounts(parts.folder, nullptr);
    if (!accounts.nistTimeServerNamed) return {};
    const bool v6 = accounts.nistTimeHost.find(':') != std::string::npos;
    if (accounts.nistTimePort == kDaytimePort) return accounts.nistTimeHost;
    return (v6 ? "[" + accounts.nistTimeHost + "]" : accounts.nistTimeHost) + ":" +
           std::to_string(accounts.nistTimePort);
}

void StoreCaFile(const ServerAccountParts& parts, const std::string& path) {
    if (path == ShownCaFile(parts)) return;
    if (!Save(parts, "smtp_ca_file", path, "Email Server Setup")) return;
    parts.settings.CaFiles().UpdateSmtpCaFile(path);
}

void StoreFtpCaFile(const ServerAccountParts& parts, const std::string& path) {
    if (path == ShownFtpCaFile(parts)) return;
    if (!Save(parts, "ftp_ca_file", path, "Status")) return;
    parts.settings.CaFiles().UpdateFtpCaFile(path);
}

platform::DialogControl TlsChoiceControl(core::TlsChoice shown) {
    platform::DialogControl control;
    control.label = kTlsField;
    control.kind = platform::DialogControl::Kind::List;
    control.value = std::string(core::TlsChoiceText(shown));
    for (const core::TlsChoice choice :
         {core::TlsChoice::kWhenOffered, core::TlsChoice::kRequired, core::TlsChoice::kOff}) {
        control.choices.emplace_back(core::TlsChoiceText(choice));
    }
    return control;
}

core::TlsChoice ShownSmtpTls(const ServerAccountParts& parts) {
    return core::LoadMakerAccounts(parts.folder, nullptr).smtpTls;
}

core::TlsChoice ShownFtpTls(const ServerAccountParts& parts, int server) {
    const core::MakerAccounts accounts = core::LoadMakerAccounts(parts.folder, nullptr);
    return server >= 0 && server < static_cast<int>(accounts.ftpTls.size())
               ? accounts.ftpTls[static_cast<std::size_t>(server)]
               : core::TlsChoice::kWhenOffered;
}

core::TlsChoice AnsweredTls(const platform::DialogResult& result) {
    return core::ParseTlsChoice(result.Value(kTlsField)).value_or(core::TlsChoice::kWhenOffered);
}

namespace {

std::string StoredTlsText(core::TlsChoice choice) {
    return choice == core::TlsChoice::kWhenOffered ? std::string() : std::string(core::TlsChoiceText(choice));
}

}  // namespace

void StoreSmtpTls(const ServerAccountParts& parts, core::TlsChoice choice) {
    if (choice == ShownSmtpTls(parts)) return;
    if (!Save(parts, std::string(core::kSmtpTlsKey).c_str(), StoredTlsText(choice), "Email Server Setup")) return;
    parts.settings.Tls().UpdateSmtp(choice);
}

void StoreFtpTls(const ServerAccountParts& parts, int server, core::TlsChoice choice) {
    if (server < 0 || server >= static_cast<int>(std::size(core::kFtpTlsKeys))) return;
    if (choice == ShownFtpTls(parts, server)) return;
    const std::string key(core::kFtpTlsKeys[server]);
    if (!Save(parts, key.c_str(), StoredTlsText(choice), "Status")) return;
    parts.settings.Tls().UpdateFtp(server, choice);
}

void StoreTimeServer(const ServerAccountParts& parts, comm::ClockSynchronisation& clockRequests,
                     const std::string& text) {
    if (text == ShownTimeServer(parts)) return;
    std::string host = kDefaults.nistTimeHost;
    int port = kDefaults.nistTimePort;
    const bool named = !text.empty() && core::ParseTimeServer(text, host, port);
    if (!text.empty() && !named) return;  // the dialog refuses such a text
    if (!Save(parts, "nist_time_server", text, "Automatic Clock Update")) return;
    clockRequests.SetTimeServer(std::move(host), port, named);
}

}  // namespace ui::setup
