#include "tags/vehicle_reader_report.h"

#include <string>

namespace tags {

namespace {

constexpr std::size_t kTagStart = 1;
constexpr std::size_t kTagChars = 20;
constexpr std::size_t kAuxAfter = 21;  // the "&" comes after the 21st character
constexpr int kAsciiSlot = 2;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A decimal number as the reader writes it (an optional sign, then digits); what follows is ignored, a
// number too large for the record's field is cut to its limit.
std::int32_t DecimalValue(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) value = INT32_MAX;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

// A hexadecimal digit as the reader's firmware counts it: "0"-"9" their value, any other character its
// code minus 55 (so "A"-"F" count 10-15).
int HexDigitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : static_cast<unsigned char>(c) - 55; }

// The "%" part: the values read until the first missing "-".
void ReadAuxValues(std::string_view line, core::DecodedTagRecord& tag) {
    const std::size_t percent = line.rfind('%');
    if (percent == std::string_view::npos) return;
    const std::size_t first = line.find('-', percent + 1);
    if (first == std::string_view::npos) return;
    tag.auxValue1 = DecimalValue(line.substr(percent + 1, first - percent - 1));
    const std::size_t second = line.find('-', first + 1);
    if (second == std::string_view::npos) return;
    tag.auxValue2 = DecimalValue(line.substr(first + 1, second - first - 1));
    if (line.find('-', second + 1) == std::string_view::npos || second + 2 >= line.size()) return;
    tag.auxHexValue = HexDigitValue(line[second + 1]) * 16 + HexDigitValue(line[second + 2]);
}

}  // namespace

int DecodeVehicleReaderReport(const TagDecoder& decoder, core::Diagnostics& diagnostics, std::string_view line,
                              core::DecodedTagRecord& tag) {
    const std::string_view tagText = line.size() > kTagStart ? line.substr(kTagStart, kTagChars) : std::string_view{};
    int kind = decoder.DecodeReportText(tagText, TagDecoder::ReportText::ByFormat, tag);
    tag.auxHexValue = 0;
    tag.auxValue1 = 0;
    tag.auxValue2 = 0;
    tag.reserved0 = 0;
    if (kind == kAsciiSlot) {
        // Track and spot tags that the reader passes on as text: the line itself begins with the text.
        const int special = StartsWith(line, "TRK")    ? core::kKindTrackTag
                            : StartsWith(line, "SPOT") ? core::kKindSpotTag
                                                       : 0;
        if (special != 0) {
            // Read as text the slot is always the "ASCII" one: the kind set below is what the caller uses.
            (void)decoder.DecodeReportText(line.substr(0, kTagChars), TagDecoder::ReportText::AsText, tag);
            tag.kind = static_cast<std::uint8_t>(special);
            return special;
        }
    }
    if (line.size() <= kAuxAfter || line.find('&', kAuxAfter) == std::string_view::npos) {
        std::string shown(line);
        while (!shown.empty() && (shown.back() == '\r' || shown.back() == '\n')) shown.pop_back();
        diagnostics.WriteMaintLog("Missing aux data \"" + shown + "\"");
        return -1;
    }
    ReadAuxValues(line, tag);
    return kind;
}

}  // namespace tags
