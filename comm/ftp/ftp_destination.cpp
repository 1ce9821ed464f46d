/*
 * Works out which server, login and directory an FTP message uses, and which error memory belongs
 * to it. Queue entries are resolved by message type and OEM files by their own record, both mostly
 * through FromSetup, which turns a setup record into an FtpDestination. A port text that is no
 * number does not fail here: it leaves port empty for the caller to test.
 */
#include "comm/ftp/ftp_destination.h"

#include "core/records/record_layout.h"

namespace comm {

namespace {

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

FtpDestination FromSetup(const core::FtpSetupRecord& setup, int slot, int defaultPort) {
    FtpDestination d;
    d.slot = slot;
    const std::string host = Trimmed(core::TextOf(setup.serverName));
    const std::string address = Trimmed(core::TextOf(setup.ipAddress));
    // The address wins for connecting and the host name for logging; each stands in for the other
    // when that one is blank.
    d.server = address.empty() ? host : address;
    d.logName = host.empty() ? address : host;
    d.portText = std::string(core::TextOf(setup.port));
    d.port = FtpPortFromText(d.portText, defaultPort);
    d.directory = Trimmed(core::TextOf(setup.path));
    d.user = std::string(core::TextOf(setup.userName));
    d.password = std::string(core::TextOf(setup.password));
    return d;
}

}  // namespace

std::optional<int> FtpPortFromText(std::string_view text, int defaultPort) {
    const std::string digits = Trimmed(text);
    if (digits.empty()) return defaultPort;
    // Five digits at most keep the sum below within int (99999 at the highest). Leading zeros
    // count too: "00021" is 21, but "000021" is refused.
    if (digits.size() > 5) return std::nullopt;
    int port = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

std::optional<FtpDestination> SetupFtpDestination(const core::OutputMessage& entry, const core::Settings& settings) {
    const int defaultPort = settings.GetMakerAccounts().ftpDefaultPort;
    switch (entry.messageType) {
        case core::kMessageFtpMaker: {
            FtpDestination d = FromSetup(settings.GetMakerFTPSetupData(), kMakerFtpSlot, defaultPort);
            // The maker's port comes from the accounts, so the text and number that FromSetup read
            // from the record are both replaced.
            d.portText = std::to_string(settings.GetMakerAccounts().ftpPort);
            d.port = settings.GetMakerAccounts().ftpPort;
            return d;
        }
        case core::kMessageFtpSite:
            return FromSetup(settings.GetFTPSetupData(1), 1, defaultPort);
        case core::kMessageFtp:
        case core::kMessageFtpNoTrack:
            // Checked first, since the number selects both the setup record and the error memory
            // slot.
            if (entry.ftpServerNumber < 0 || entry.ftpServerNumber >= core::kFtpSetupCount) return std::nullopt;
            return FromSetup(settings.GetFTPSetupData(entry.ftpServerNumber), entry.ftpServerNumber, defaultPort);
        default:
            return std::nullopt;
    }
}

FtpDestination OemFtpDestination(const OemFtpFile& file, const core::Settings& settings) {
    const int defaultPort = settings.GetMakerAccounts().ftpDefaultPort;
    // Errors of such a file go to the memory of setup 0, not to kOemFtpSlot.
    if (file.useDefaultSetup) return FromSetup(settings.GetFTPSetupData(0), 0, defaultPort);
    FtpDestination d;
    d.slot = kOemFtpSlot;
    d.server = file.ipAddress.empty() ? file.serverName : file.ipAddress;
    d.logName = file.serverName.empty() ? file.ipAddress : file.serverName;
    // Port 0 means that the file names none: the text stays empty and the default is used.
    d.portText = file.port == 0 ? std::string() : std::to_string(file.port);
    d.port = file.port == 0 ? defaultPort : file.port;
    d.directory = Trimmed(file.remotePath);
    d.user = file.userName;
    d.password = file.password;
    return d;
}

}  // namespace comm
