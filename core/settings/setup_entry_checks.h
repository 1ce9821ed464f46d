#pragma once

#include <optional>
#include <string>
#include <string_view>

// The checks that the setup dialogs run on their entries before anything is stored, one function a field (or
// a rule over several), so that every way of changing the settings (the dialogs, "aei-tool setup") refuses the
// same entries with the same message. Entries are texts as typed; the blanks around them are ignored.
namespace core {

struct SetupEntryRefusal {
    std::string text;     // the message box's text
    std::string caption;  // its caption
};
using SetupEntryCheck = std::optional<SetupEntryRefusal>;

// The entry without its leading and trailing blanks.
std::string_view TrimmedEntry(std::string_view text);

// Four dotted decimal groups of 1 to 3 digits, each at most 255 ("000.000.000.000" is one).
bool IsDottedAddress(std::string_view text);

// The value of an entry of digits only; nothing for an empty entry, any other character, or a value beyond
// 9 digits (no port or code field takes that many).
std::optional<int> DigitsValue(std::string_view text);

// "Corvane TCP/IP Setup" (caption "Status"): a dotted address; a port of digits up to 5000.
SetupEntryCheck CheckHostServerAddress(std::string_view entry);
SetupEntryCheck CheckHostServerPort(std::string_view entry);

// "Email Setup": the port is all digits (caption "Email Server Setup").
SetupEntryCheck CheckEmailPort(std::string_view entry);

// A recipient address of the send-to list: empty (no recipient) or one NAME@DOMAIN without blanks or
// control characters (caption "Email Address Setup").
SetupEntryCheck CheckSendToAddress(std::string_view entry);

// "FTP Setup" (caption "Status"): an address given must be dotted; a server name and an address exclude each
// other; an enabled server's port is digits up to 5000 (a disabled one takes any port text).
SetupEntryCheck CheckFtpAddress(std::string_view address);
SetupEntryCheck CheckFtpNameOrAddress(std::string_view serverName, std::string_view address);
SetupEntryCheck CheckFtpPort(bool enabled, std::string_view port);

// "Default Values": the initials (upper-cased and blank-filled as stored) must be legal.
SetupEntryCheck CheckDefaultInitials(std::string_view entry);

// "Barcode Setup": a start code is entered and all digits.
SetupEntryCheck CheckBarcodeStartCode(std::string_view entry);

}  // namespace core
