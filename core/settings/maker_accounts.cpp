#include "core/settings/maker_accounts.h"

#include <charconv>
#include <optional>

#include "core/logs/diagnostics.h"
#include "core/text/text_helpers.h"
#include "platform/files.h"

namespace core {

namespace {

// The result is a view into the caller's text, not a copy. Dropping '\r' lets lines that end in
// "\r\n" parse like those that end in '\n'.
std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

void Note(Diagnostics* diagnostics, int lineNumber, std::string_view what) {
    if (!diagnostics) return;
    diagnostics->WriteMaintLog(std::string(kMakerAccountsFileName) + " line " + std::to_string(lineNumber) + ": " +
                               std::string(what));
}

std::string* TextField(MakerAccounts& accounts, std::string_view key) {
    struct Entry {
        std::string_view key;
        std::string MakerAccounts::*field;
    };
    static constexpr Entry kFields[] = {
        {"maker_smtp_server", &MakerAccounts::smtpServer},
        {"maker_reply_address", &MakerAccounts::replyAddress},
        {"maker_email_user", &MakerAccounts::emailUser},
        {"maker_email_password", &MakerAccounts::emailPassword},
        {"maker_send_to", &MakerAccounts::sendTo},
        {"maker_ftp_server", &MakerAccounts::ftpServer},
        {"maker_ftp_path", &MakerAccounts::ftpPath},
        {"maker_ftp_user", &MakerAccounts::ftpUser},
        {"maker_ftp_password", &MakerAccounts::ftpPassword},
        {"site_ftp_server", &MakerAccounts::siteFtpServer},
        {"site_ftp_user", &MakerAccounts::siteFtpUser},
        {"site_ftp_password", &MakerAccounts::siteFtpPassword},
        {"maker_key", &MakerAccounts::makerKey},
        {"smtp_ca_file", &MakerAccounts::smtpCaFile},
        {"ftp_ca_file", &MakerAccounts::ftpCaFile},
        {"simulated_tags", &MakerAccounts::simulatedTags},
    };
    for (const Entry& entry : kFields) {
        if (entry.key == key) return &(accounts.*entry.field);
    }
    return nullptr;
}

TlsChoice* TlsField(MakerAccounts& accounts, std::string_view key) {
    if (key == kSmtpTlsKey) return &accounts.smtpTls;
    if (key == "maker_ftp_tls") return &accounts.makerFtpTls;
    for (std::size_t i = 0; i < accounts.ftpTls.size(); ++i) {
        if (key == kFtpTlsKeys[i]) return &accounts.ftpTls[i];
    }
    return nullptr;
}

constexpr int kMostSerialPorts = 99;

// The number of a port written "<prefix><1-99><suffix>", or 0.
int PortNumber(std::string_view text, std::string_view prefix, std::string_view suffix) {
    // The length test leaves at least one character between prefix and suffix and keeps the two
    // from overlapping. The later digits.front() depends on it.
    if (text.size() <= prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix)) {
        return 0;
    }
    const std::string_view digits = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    int number = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The number must fill the whole middle part, and a leading zero is refused, so each port has
    // one spelling: "com7_device" gives 7, while "com07_device" and "com7x_device" give 0.
    if (ec != std::errc{} || ptr != digits.data() + digits.size() || digits.front() == '0') return 0;
    return number >= 1 && number <= kMostSerialPorts ? number : 0;
}

std::optional<int> ServerPortNumber(std::string_view value) {
    int port = 0;
    // from_chars takes no leading blank or '+', and the end test refuses trailing text, so "25x"
    // and an empty value give nothing, as does a number too large for int.
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
    if (ec != std::errc{} || ptr != value.data() + value.size() || port < 1 || port > 65535) return std::nullopt;
    return port;
}

// "host", "host:port", "[v6 address]" or "[v6 address]:port"; a bare IPv6 address has several ':' and no port.
bool ParseHostAndPort(std::string_view value, std::string& host, int& port) {
    std::string_view name = value;
    // Starts as the caller's port, so a text that names none leaves it unchanged. A port that is
    // named but bad makes this empty, which fails the final test.
    std::optional<int> number = port;
    if (!value.empty() && value.front() == '[') {
        const std::size_t close = value.find(']');
        if (close == std::string_view::npos) return false;
        name = value.substr(1, close - 1);
        const std::string_view rest = value.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            number = ServerPortNumber(rest.substr(1));
        }
    } else if (const std::size_t colon = value.find(':');
               colon != std::string_view::npos && value.find(':', colon + 1) == std::string_view::npos) {
        name = value.substr(0, colon);
        number = ServerPortNumber(value.substr(colon + 1));
    }
    // Both outputs are written after the last check, so a refused text leaves the caller's host
    // and port as they were.
    if (name.empty() || !number) return false;
    host.assign(name);
    port = *number;
    return true;
}

}  // namespace

std::string_view TlsChoiceText(TlsChoice choice) {
    switch (choice) {
        case TlsChoice::kRequired:
            return "required";
        case TlsChoice::kOff:
            return "off";
        default:
            return "when offered";
    }
}

std::optional<TlsChoice> ParseTlsChoice(std::string_view text) {
    for (const TlsChoice choice : {TlsChoice::kWhenOffered, TlsChoice::kRequired, TlsChoice::kOff}) {
        if (Trim(text) == TlsChoiceText(choice)) return choice;
    }
    return std::nullopt;
}

MakerAccounts ParseMakerAccounts(std::string_view text, Diagnostics* diagnostics) {
    MakerAccounts accounts;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;

        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            Note(diagnostics, lineNumber, "no '=' - ignored");
            continue;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));

        if (std::string* field = TextField(accounts, key)) {
            field->assign(value);
        } else if (key == "maker_smtp_port") {
            if (const std::optional<int> port = ServerPortNumber(value)) {
                accounts.smtpPort = *port;
            } else {
                Note(diagnostics, lineNumber, "maker_smtp_port must be 1-65535 - ignored");
            }
        } else if (key == "maker_ftp_port" || key == "ftp_default_port") {
            int& field = key == "maker_ftp_port" ? accounts.ftpPort : accounts.ftpDefaultPort;
            if (const std::optional<int> port = ServerPortNumber(value)) {
                field = *port;
            } else {
                Note(diagnostics, lineNumber, std::string(key) + " must be 1-65535 - ignored");
            }
        } else if (key == "nist_time_server") {
            if (ParseHostAndPort(value, accounts.nistTimeHost, accounts.nistTimePort)) {
                accounts.nistTimeServerNamed = true;
            } else {
                Note(diagnostics, lineNumber, "nist_time_server must be host or host:port (port 1-65535) - ignored");
            }
        } else if (TlsChoice* choice = TlsField(accounts, key)) {
            if (const std::optional<TlsChoice> parsed = ParseTlsChoice(value)) {
                *choice = *parsed;
            } else {
                Note(diagnostics, lineNumber,
                     std::string(key) + " must be \"required\", \"when offered\" or \"off\" - ignored");
            }
        } else if (key == "set_system_clock") {
            if (value == "0" || value == "1") {
                accounts.setSystemClock = value == "1";
            } else {
                Note(diagnostics, lineNumber, "set_system_clock must be 0 or 1 - ignored");
            }
        } else if (key == "service_code") {
            if (value.size() != 8 || !IsDigitText(value)) {
                Note(diagnostics, lineNumber, "service_code must be 8 digits - ignored");
            } else {
                accounts.serviceCode.assign(value);
            }
        } else if (const int port = PortNumber(key, "com", "_device"); port != 0) {
            if (value.empty()) {
                Note(diagnostics, lineNumber, "a serial device path must not be empty - ignored");
            } else {
                accounts.serialDevices[port].assign(value);
            }
        } else {
            Note(diagnostics, lineNumber, "unknown key - ignored");
        }
    }
    return accounts;
}

// A few lines of settings: anything longer is not this file.
constexpr std::size_t kLargestAccountsFile = 64 * 1024;

bool ParseTimeServer(std::string_view text, std::string& host, int& port) {
    return ParseHostAndPort(Trim(text), host, port);
}

std::string WithAccountValues(std::string_view text, const std::vector<std::pair<std::string, std::string>>& values) {
    // Marks the keys already dealt with, by position in values. It tells a key's first line from
    // its repeats and, at the end, the keys that still have to be appended.
    std::vector<bool> written(values.size(), false);
    std::string out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // The line keeps its '\n', so a line that isn't replaced is copied as it stands, blanks
        // and '\r' included.
        const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        const std::string_view content = Trim(line);
        const std::size_t equals = content.find('=');
        bool replaced = false;
        if (!content.empty() && content.front() != '#' && equals != std::string_view::npos) {
            const std::string_view key = Trim(content.substr(0, equals));
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (key != values[i].first) continue;
                replaced = true;
                if (!written[i] && !values[i].second.empty()) out += values[i].first + "=" + values[i].second + "\n";
                // Set for an empty value too, though nothing was written: the key's line is simply
                // left out.
                written[i] = true;
            }
        }
        if (replaced) continue;
        out += line;
        // Ends a last line that had no line break, so an appended key can't run on from it.
        if (line.back() != '\n') out += '\n';
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!written[i] && !values[i].second.empty()) out += values[i].first + "=" + values[i].second + "\n";
    }
    return out;
}

bool SaveAccountValues(const platform::DataFolder& folder,
                       const std::vector<std::pair<std::string, std::string>>& values) {
    const std::string path = folder.PathOf(kMakerAccountsFileName);
    const platform::FileReadResult file = platform::ReadRegularFile(path, kLargestAccountsFile);
    // A missing file is created, but any other failed read stops here: writing would replace
    // contents that were not read and so could not be carried over.
    if (file.status != platform::FileReadStatus::Read && file.status != platform::FileReadStatus::Missing) return false;
    // Mode 0600 lets the owner alone read and write the file.
    return platform::WriteFileAtomically(path, WithAccountValues(file.bytes, values), 0600);
}

MakerAccounts LoadMakerAccounts(const platform::DataFolder& folder, Diagnostics* diagnostics) {
    const platform::FileReadResult file =
        platform::ReadRegularFile(folder.PathOf(kMakerAccountsFileName), kLargestAccountsFile);
    std::string_view fault;
    switch (file.status) {
        case platform::FileReadStatus::Read:
            return ParseMakerAccounts(file.bytes, diagnostics);
        case platform::FileReadStatus::Missing:
            return MakerAccounts{};
        case platform::FileReadStatus::Unreadable:
            fault = "cannot be read";
            break;
        case platform::FileReadStatus::NotRegular:
            fault = "is not a regular file";
            break;
        case platform::FileReadStatus::TooLarge:
            fault = "is larger than 64 KB";
            break;
    }
    if (diagnostics) {
        std::string line = std::string(kMakerAccountsFileName) + " " + std::string(fault);
        // Only a failed read has a system cause worth adding; the other two faults are complete in
        // themselves.
        if (file.status == platform::FileReadStatus::Unreadable) line += " (" + file.Cause() + ")";
        diagnostics->WriteMaintLog(line + "; the maker's accounts are left empty");
    }
    return MakerAccounts{};
}

std::string SerialDevicePath(const MakerAccounts& accounts, std::string_view portName) {
    // The comparison is case-sensitive and needs the colon: "COM2:" is a port name, while "com2:"
    // and "COM2" give an empty path.
    const int port = PortNumber(portName, "COM", ":");
    if (port == 0) return {};
    if (const auto configured = accounts.serialDevices.find(port); configured != accounts.serialDevices.end()) {
        return configured->second;
    }
    return "/dev/rfcomm" + std::to_string(port);
}

}  // namespace core
