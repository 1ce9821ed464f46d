#include "core/settings/setup_entry_checks.h"

#include "core/text/text_helpers.h"

namespace core {

namespace {

constexpr char kHostCaption[] = "Status";
constexpr int kHighestServerPort = 5000;

}  // namespace

std::string_view TrimmedEntry(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool IsDottedAddress(std::string_view text) {
    text = TrimmedEntry(text);
    for (int group = 0; group < 4; ++group) {
        std::size_t digits = 0;
        int value = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            value = value * 10 + (text[digits] - '0');
            if (++digits > 3) return false;
        }
        if (digits == 0 || value > 255) return false;
        text.remove_prefix(digits);
        if (group < 3) {
            if (text.empty() || text.front() != '.') return false;
            text.remove_prefix(1);
        }
    }
    return text.empty();
}

std::optional<int> DigitsValue(std::string_view text) {
    text = TrimmedEntry(text);
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

SetupEntryCheck CheckHostServerAddress(std::string_view entry) {
    if (!IsDottedAddress(entry)) return SetupEntryRefusal{"Invalid Server IP Address", kHostCaption};
    return std::nullopt;
}

SetupEntryCheck CheckHostServerPort(std::string_view entry) {
    const std::optional<int> port = DigitsValue(entry);
    if (!port) return SetupEntryRefusal{"Server Port must be all digits", kHostCaption};
    if (*port > kHighestServerPort) return SetupEntryRefusal{"Server Port must be between 0 and 5,000", kHostCaption};
    return std::nullopt;
}

SetupEntryCheck CheckEmailPort(std::string_view entry) {
    if (!DigitsValue(entry)) return SetupEntryRefusal{"Port must contain all digits.", "Email Server Setup"};
    return std::nullopt;
}

SetupEntryCheck CheckSendToAddress(std::string_view entry) {
    entry = TrimmedEntry(entry);
    if (entry.empty()) return std::nullopt;
    const std::size_t at = entry.find('@');
    bool sound = at != std::string_view::npos && at > 0 && at + 1 < entry.size() &&
                 entry.find('@', at + 1) == std::string_view::npos;
    for (const char c : entry) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f || c == ',' || c == ';' || c == '<' || c == '>') sound = false;
    }
    if (sound) {
        const std::string_view domain = entry.substr(at + 1);
        sound = domain.front() != '.' && domain.back() != '.' && domain.find("..") == std::string_view::npos;
    }
    if (!sound) {
        return SetupEntryRefusal{"\"" + std::string(entry) + "\" is not an e-mail address.", "Email Address Setup"};
    }
    return std::nullopt;
}

SetupEntryCheck CheckFtpAddress(std::string_view address) {
    if (!TrimmedEntry(address).empty() && !IsDottedAddress(address)) {
        return SetupEntryRefusal{"Invalid FTP Server IP Address", kHostCaption};
    }
    return std::nullopt;
}

SetupEntryCheck CheckFtpNameOrAddress(std::string_view serverName, std::string_view address) {
    if (!TrimmedEntry(serverName).empty() && !TrimmedEntry(address).empty()) {
        return SetupEntryRefusal{
            "You should not have both an FTP Server and an IP Address.  It should be just one or the other.",
            kHostCaption};
    }
    return std::nullopt;
}

SetupEntryCheck CheckFtpPort(bool enabled, std::string_view port) {
    if (!enabled) return std::nullopt;
    const std::optional<int> value = DigitsValue(port);
    if (!value) return SetupEntryRefusal{"Server Port must be all digits", kHostCaption};
    if (*value > kHighestServerPort) {
        return SetupEntryRefusal{"Listening Port must be between 0 and 5,000", kHostCaption};
    }
    return std::nullopt;
}

SetupEntryCheck CheckDefaultInitials(std::string_view entry) {
    std::string initials(entry);
    PadInitial(initials);
    if (IsValidInitial(initials) != 1) return SetupEntryRefusal{"Illegal vehicle initial.", "Default Values"};
    return std::nullopt;
}

SetupEntryCheck CheckBarcodeStartCode(std::string_view entry) {
    if (TrimmedEntry(entry).empty()) {
        return SetupEntryRefusal{"Code was not entered in the Start Code field", "Barcode Setup"};
    }
    if (!DigitsValue(entry)) return SetupEntryRefusal{"Start Code must be all digits", "Barcode Setup"};
    return std::nullopt;
}

}  // namespace core
