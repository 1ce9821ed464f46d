#include "app/reader/tag_argument.h"

#include <string_view>

#include "platform/hex_value.h"

namespace app {

namespace {

platform::Status ParseHex(std::string_view digits, std::vector<std::uint8_t>& bytes) {
    if (digits.empty()) return platform::Status::InvalidArgument("hex: needs the tag's bytes as hexadecimal digits");
    if (digits.size() % 2 != 0) return platform::Status::InvalidArgument("hex: needs two digits per byte");
    if (digits.size() / 2 > kMaxReaderTagBytes)
        return platform::Status::InvalidArgument("hex: a tag has at most 255 bytes");
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = platform::HexValue(digits[i]);
        const int low = platform::HexValue(digits[i + 1]);
        if (high < 0 || low < 0)
            return platform::Status::InvalidArgument("hex: \"" + std::string(digits) +
                                                     "\" holds a character that is not a hex digit");
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return platform::Status::Ok();
}

}  // namespace

platform::Status ParseTagArgument(const ScriptToken& token, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    const std::string_view text = token.text;
    if (!token.quoted && text.rfind("hex:", 0) == 0) {
        platform::Status fault = ParseHex(text.substr(4), bytes);
        if (!fault.ok()) bytes.clear();
        return fault;
    }
    if (text.empty() || text.size() > kSixBitTagCharacters) {
        return platform::Status::InvalidArgument("a tag text has 1 to 20 six-bit characters, not " +
                                                 std::to_string(text.size()) + " (\"" + std::string(text) + "\")");
    }
    for (const char c : text) {
        if (c < ' ' || c > '_') {
            bytes.clear();
            return platform::Status::InvalidArgument(
                "\"" + std::string(text) + "\" holds a character that is not six-bit (blank to \"_\", capitals only)");
        }
        bytes.push_back(static_cast<std::uint8_t>(c - ' '));
    }
    bytes.resize(kSixBitTagCharacters, 0);  // blanks: six-bit value 0
    return platform::Status::Ok();
}

}  // namespace app
