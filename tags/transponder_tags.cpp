#include "tags/transponder_tags.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"
#include "platform/screens.h"
#include "tags/tag_decoder.h"

namespace tags {

namespace {

// The x^8 term is not stored: it cancels the bit that each left shift pushes out of the register.
constexpr std::uint8_t kPolynomial = 0x85;
constexpr int kMessageDigits = 13;  // 52 bits
constexpr int kAsciiDigits = 15;    // 60 bits

// Each entry is the byte divided bit by bit. For 1, seven shifts give 0x80 and the eighth gives
// 0x85 (133); for 2, the last two steps give 0x85 and then 0x8F (143).
constexpr std::array<std::uint8_t, 256> BuildTable() {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        auto crc = static_cast<std::uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ kPolynomial : crc << 1);
        }
        table[static_cast<std::size_t>(i)] = crc;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kTable = BuildTable();

unsigned HexValue(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    const char c = text[i];
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return 0;
}

// Stops at the first character that is no digit, so "12A" gives 12 and a text without leading
// digits gives 0.
int DecimalOf(const char (&text)[core::kTagFieldTextSize]) {
    long value = 0;
    bool negative = false;
    std::size_t i = 0;
    const std::string_view s = core::TextOf(text);
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) value = std::min(value * 10 + (s[i] - '0'), 1000000000L);
    return static_cast<int>(negative ? -value : value);
}

std::string UpperHex2(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value) & 0xFFu);
    return text;
}

}  // namespace

const std::array<std::uint8_t, 256>& TransponderCrcTable() { return kTable; }

int TransponderCrc(std::string_view text) {
    // Six whole bytes through the table, then the last four bits one at a time: the register always holds
    // the remainder of the bits so far times x^8.
    std::uint8_t reg = 0;
    for (std::size_t byte = 0; byte < 6; ++byte) {
        const auto value = static_cast<std::uint8_t>(HexValue(text, 2 * byte) << 4 | HexValue(text, 2 * byte + 1));
        reg = kTable[static_cast<std::uint8_t>(reg ^ value)];
    }
    // The 13th digit is half a byte, so it cannot go through the table, which takes eight bits at
    // a time.
    const unsigned last = HexValue(text, kMessageDigits - 1);
    for (int k = 3; k >= 0; --k) {
        // The next message bit meets the register's top bit, highest bit first. With twelve zeros
        // and a last digit 1, only the final round sets top, and the CRC is 133.
        const bool top = ((reg >> 7) ^ ((last >> k) & 1u)) != 0;
        reg = static_cast<std::uint8_t>(reg << 1);
        if (top) reg ^= kPolynomial;
    }
    return reg;
}

std::string TransponderAscii(std::string_view text) {
    std::uint64_t bits = 0;
    for (int i = 0; i < kAsciiDigits; ++i) bits = bits << 4 | HexValue(text, static_cast<std::size_t>(i));
    std::string ascii;
    for (int c = 9; c >= 0; --c) {
        // The first character sits in the highest six of the 60 bits. Digits starting "84" begin
        // with the bits 100001, which is 33 and gives "A" (65).
        const auto value = static_cast<unsigned>((bits >> (6 * c)) & 63u);
        ascii += value == 0 ? ' ' : static_cast<char>(value + 32);
    }
    return ascii;
}

std::string TransponderHexText(const RawTagRead& read) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The stored length is kept within the data array, and byteAt gives 0 past it, so a short read
    // is filled up with zero bits.
    const int length = std::clamp<int>(read.length, 0, kRawReadDataSize - 1);
    auto byteAt = [&](int i) -> unsigned { return i < length ? read.data[i] : 0u; };

    std::uint64_t bits = 0;  // data bits 0-59, bit 0 the most significant
    switch (read.encoding) {
        case kEncodingSixBitBytes:
            for (int i = 0; i < 10; ++i) bits = bits << 6 | (byteAt(i) < 128 ? (byteAt(i) & 63u) : 0u);
            break;
        case kEncodingSixBitText:
            for (int i = 0; i < 10; ++i) {
                const unsigned c = byteAt(i);
                // "A" (65) becomes 33; a character outside 32-95 becomes 0, the same as a blank.
                bits = bits << 6 | (c >= 32 && c <= 95 ? c - 32 : 0u);
            }
            break;
        case kEncodingHexText: {
            // A leading character, then the digits.
            std::string_view text(reinterpret_cast<const char*>(read.data), static_cast<std::size_t>(length));
            for (int i = 1; i <= kAsciiDigits; ++i) bits = bits << 4 | HexValue(text, static_cast<std::size_t>(i));
            break;
        }
        // An encoding not handled above leaves the bits at 0 and gives fifteen "0" digits.
        default:
            break;
    }
    std::string hex(kAsciiDigits, '0');
    for (int i = 0; i < kAsciiDigits; ++i) hex[static_cast<std::size_t>(i)] = kDigits[(bits >> (4 * (14 - i))) & 15u];
    return hex;
}

TransponderTags::TransponderTags(core::Diagnostics& diagnostics, core::RailVehicles& vehicles, platform::Shell& shell,
                                 platform::Sound& sound)
    : diagnostics_(diagnostics), vehicles_(vehicles), shell_(shell), sound_(sound) {}

core::DecodedTagRecord TransponderTags::NewTTCTagRead(const core::DecodedTagRecord& decoded, const RawTagRead& read) {
    core::FunctionTrace trace(diagnostics_, "NewTTCTagRead");
    core::DecodedTagRecord tag = decoded;
    sound_.PlaySync(platform::kReadSound);
    const char* status = "Ok";

    // The decoder shows the tag id one higher than its bits.
    core::SetText(tag.fieldText[2], std::to_string(DecimalOf(tag.fieldText[2]) - 1).c_str());

    const int computed = TransponderCrc(TransponderHexText(read));
    const int carried = DecimalOf(tag.fieldText[3]);
    if (computed != carried) status = "Not Ok";
    core::SetText(tag.fieldText[3], UpperHex2(carried).c_str());
    core::SetText(tag.fieldText[4], UpperHex2(computed).c_str());
    core::SetText(tag.fieldText[5], status);

    std::string line = "TTC";
    for (int i = 0; i < 6; ++i) line += ",\"" + std::string(core::TextOf(tag.fieldText[i])) + "\"";
    line += "\r\n";
    diagnostics_.WriteTagDataLog(line);

    core::RailVehicleRecord shown = vehicles_.Displayed().GetDisplayedVehicle();
    shown.tag = tag;
    vehicles_.Displayed().SetDisplayedVehicle(shown, true);
    shell_.SetCurrentScreen(platform::kTagScreen);
    shell_.Repaint();
    return tag;
}

}  // namespace tags
