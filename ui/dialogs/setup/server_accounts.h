#pragma once

#include "core/settings/maker_accounts.h"

#include <string>
#include <string_view>

#include "platform/shell.h"

namespace comm {
class ClockSynchronisation;
}  // namespace comm
namespace core {
class Diagnostics;
class Settings;
}  // namespace core
namespace platform {
class DataFolder;
}  // namespace platform

// The sender settings that live in "maker accounts.conf" beside the records, shown in the dialogs where a
// clerk sets up that sender: the certificate authority files of the mail server and of the FTP servers, and
// the internet time server.
// User-interface thread only.
namespace ui::setup {

// What the dialogs of the senders' accounts use: the data folder that holds "maker accounts.conf", the
// maintenance log a failed write is noted in, the settings whose running values follow the file, the shell.
struct ServerAccountParts {
    const platform::DataFolder& folder;
    core::Diagnostics& diagnostics;
    core::Settings& settings;
    platform::Shell& shell;
};

// True when the text holds a control character (a line break would start another line of the file).
bool HasControlCharacter(std::string_view text);

// The file's certificate authority file and its time server as "host" or "host:port" ("" when it names none).
std::string ShownCaFile(const ServerAccountParts& parts);
std::string ShownTimeServer(const ServerAccountParts& parts);
// The FTP servers' certificate authority file (one for all four servers).
std::string ShownFtpCaFile(const ServerAccountParts& parts);

// Writes the value into the file and hands it to the running sender; an empty value removes the key (the
// system's trust store only; the default time server). A file that cannot be written is reported in a box
// and in the maintenance log, and the running sender keeps its value.
void StoreCaFile(const ServerAccountParts& parts, const std::string& path);
void StoreFtpCaFile(const ServerAccountParts& parts, const std::string& path);
// The TLS choice of the mail server and of FTP setup `server` (0-3): a list control of the three choices
// ("when offered", "required", "off") showing the file's. Stored as the others: "when offered", the
// default, removes the key.
inline constexpr char kTlsField[] = "TLS";
platform::DialogControl TlsChoiceControl(core::TlsChoice shown);
core::TlsChoice ShownSmtpTls(const ServerAccountParts& parts);
core::TlsChoice ShownFtpTls(const ServerAccountParts& parts, int server);
void StoreSmtpTls(const ServerAccountParts& parts, core::TlsChoice choice);
void StoreFtpTls(const ServerAccountParts& parts, int server, core::TlsChoice choice);
// The choice a dialog answered (the default for anything else).
core::TlsChoice AnsweredTls(const platform::DialogResult& result);
// The text must be one ParseTimeServer takes, or empty; the clock requests take the server named.
void StoreTimeServer(const ServerAccountParts& parts, comm::ClockSynchronisation& clockRequests,
                     const std::string& text);

}  // namespace ui::setup
