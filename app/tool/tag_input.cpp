#include "app/tool/tag_input.h"

#include <cstdio>

#include "platform/hex_value.h"

namespace tool {

using platform::Status;

namespace {

constexpr std::size_t kSixBitTextLength = 20;
constexpr std::size_t kHexTextLength = 32;
constexpr std::size_t kHexSeparatorIndex = 16;

// Positions are told from 1, so index 16 reads as "position 17". A byte outside printable ASCII is
// shown by its hex value, which keeps control characters off the terminal.
std::string Describe(char c, std::size_t index) {
    char text[64];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
        std::snprintf(text, sizeof text, "character '%c' at position %zu", c, index + 1);
    } else {
        std::snprintf(text, sizeof text, "byte 0x%02X at position %zu", byte, index + 1);
    }
    return text;
}

Status ParseSixBitText(std::string_view text, TagInput& input) {
    if (text.empty()) return Status::InvalidArgument("no tag data");
    if (text.size() > kSixBitTextLength) {
        return Status::InvalidArgument("six-bit text has " + std::to_string(text.size()) + " characters; at most 20");
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c > 95) {
            return Status::InvalidArgument(Describe(text[i], i) +
                                           " is not six-bit text (\" \" to \"_\", letters in upper case)");
        }
    }
    for (std::size_t i = 0; i < kSixBitTextLength; ++i) {
        input.data[i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
    }
    input.length = static_cast<int>(kSixBitTextLength);
    return Status::Ok();
}

Status ParseHexText(std::string_view text, TagInput& input) {
    if (text.size() != kHexTextLength) {
        return Status::InvalidArgument("hexadecimal text has " + std::to_string(text.size()) +
                                       " characters; it needs exactly 32");
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (i == 0 || i == kHexSeparatorIndex) {
            if (byte < 32 || byte > 126)
                return Status::InvalidArgument(Describe(c, i) + " is not a printable character");
        } else {
            if (platform::HexValue(c) < 0) return Status::InvalidArgument(Describe(c, i) + " is not a hex digit");
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        }
        input.data[i] = static_cast<std::uint8_t>(c);
    }
    input.length = static_cast<int>(kHexTextLength);
    return Status::Ok();
}

Status ParseHexBytes(std::string_view text, TagInput& input) {
    if (text.empty()) return Status::InvalidArgument("no tag data");
    if (text.size() % 2 != 0) {
        return Status::InvalidArgument("hex bytes need two digits per byte; " + std::to_string(text.size()) + " given");
    }
    if (text.size() / 2 > input.data.size()) {
        return Status::InvalidArgument(std::to_string(text.size() / 2) + " bytes given; a read holds at most " +
                                       std::to_string(input.data.size()));
    }
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = platform::HexValue(text[i]);
        const int low = platform::HexValue(text[i + 1]);
        if (high < 0) return Status::InvalidArgument(Describe(text[i], i) + " is not a hex digit");
        if (low < 0) return Status::InvalidArgument(Describe(text[i + 1], i + 1) + " is not a hex digit");
        input.data[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
    }
    input.length = static_cast<int>(text.size() / 2);
    return Status::Ok();
}

}  // namespace

Status ParseTagInput(std::string_view text, int encoding, TagInput& input) {
    input = TagInput{};
    switch (encoding) {
        case tags::kEncodingSixBitText:
            return ParseSixBitText(text, input);
        case tags::kEncodingHexText:
            return ParseHexText(text, input);
        case tags::kEncodingSixBitBytes:
            return ParseHexBytes(text, input);
        default:
            return Status::InvalidArgument("unknown encoding " + std::to_string(encoding) + " (0, 3 or 4)");
    }
}

}  // namespace tool
