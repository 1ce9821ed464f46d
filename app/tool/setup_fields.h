#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace tool {

// The fields of a setup exchange file that can be set from the office, by the names that "aei-tool dump"
// prints for them: SECTION.FIELD ("hostSetup.serverPort", "setup.ClockSource"), an index for the lists
// ("emailSetup.sendTo.0", "tracks.5.name"). Texts must fit their field (one byte stays for the zero),
// numbers their type. Reserved areas and derived values cannot be set.

// Every settable field name, tracks and lists with "N" for the index.
std::vector<std::string> SettableSetupFields();

// Sets the field in the exchange file image (a complete, checked image). A text is given in UTF-8 and stored
// in the device's Latin-1; a character outside Latin-1 is refused. InvalidArgument, with the text to show,
// when the name is unknown or the value does not fit (Corruption for an incomplete image); the image is
// unchanged then.
platform::Status SetSetupField(std::string& image, std::string_view name, std::string_view value);

// The value of a field in the image as text (a text field in UTF-8, a number in decimal); nothing for an
// unknown name or an incomplete image.
std::optional<std::string> SetupFieldText(const std::string& image, std::string_view name);

// The Latin-1 form of a UTF-8 text; nothing when the text is not UTF-8 or holds a character beyond U+00FF.
std::optional<std::string> Latin1FromUtf8(std::string_view text);

// The TLS choices of the mail server and of FTP setups 1 to 4, which the handheld keeps in "maker
// accounts.conf" beside the exchange file: "emailSetup.tls" and "ftpSetup1.tls" to "ftpSetup4.tls", each
// "required", "when offered" or "off". Nothing when the name is none of these; else the accounts file's key
// and the value to write ("" for "when offered", the default: the key goes), or the error text.
struct AccountsSetting {
    std::string key;
    std::string value;
    std::string error;
};
std::optional<AccountsSetting> AccountsSetupField(std::string_view name, std::string_view value);

}  // namespace tool
