#include "tags/tag_decoder.h"

#include <algorithm>
#include <cstring>

#include "tags/tag_bits.h"

namespace tags {

namespace {

// Also the fallback for tags that match no format, so it must be a slot whose format suits plain
// text.
constexpr int kAsciiSlot = 2;
constexpr int kSiteSlot = 5;  // "TTC" under customer code 7, "SARA" under customer code 8
constexpr int kTransponderEdition = 7;
constexpr int kSaraEdition = 8;

constexpr int kUnpackedLength = 16;  // shorter reads are not unpacked at all
constexpr int kFullLength = 20;      // shorter reads carry no format code
constexpr int kSixBitTextLength = 20;
constexpr int kHexTextLength = 32;
constexpr int kHexSeparatorIndex = 16;

// A "SARA" tag has blank characters at these array positions (data bits 36, 54 and 112).
constexpr int kSaraDelimiterPositions[] = {36, 54, 108};

// Frame-2 fields give their followers' start bits 128 higher.
constexpr int kSecondFrameFollowerOffset = 128;

constexpr int kMaxFieldChars = core::kTagFieldTextSize - 1;

using BitArray = std::uint8_t[kTagBitCount];

// Positions outside the array read as 0: a damaged format can never make the decoder look past it.
int BitAt(const BitArray& bits, int position) { return position >= 0 && position < kTagBitCount ? bits[position] : 0; }

// `count` bits from `position`, most significant first, appended below `value`.
std::uint64_t AppendBits(const BitArray& bits, int position, int count, std::uint64_t value) {
    // Each step shifts the earlier bits up: value 5 (101) followed by bits 1 and 0 becomes 10110,
    // which is 22.
    for (int k = 0; k < count; ++k) value = (value << 1) | static_cast<std::uint64_t>(BitAt(bits, position + k));
    return value;
}

void PutValue(BitArray& bits, int position, int count, unsigned value) {
    for (int k = 0; k < count; ++k) {
        const int at = position + k;
        // Bits of the value above `count` are dropped: 5 in four bits is stored as 0, 1, 0, 1.
        if (at >= 0 && at < kTagBitCount) bits[at] = static_cast<std::uint8_t>((value >> (count - 1 - k)) & 1u);
    }
}

// The length of the text in the first `length` bytes: it ends at a zero byte.
int TextLength(const std::uint8_t* data, int length) {
    int n = 0;
    while (n < length && data[n] != 0) ++n;
    return n;
}

// Each character stands for its code less 32, so 'T' (84) is stored as 52, or 110100. Codes
// outside 32-95, lower-case letters among them, become 0, the same as a blank. Twenty characters
// fill the 120 bits; after a shorter text the remaining bits keep what the caller put there.
void UnpackSixBitText(const std::uint8_t* data, int length, BitArray& bits) {
    const int n = std::min(TextLength(data, length), kSixBitTextLength);
    for (int i = 0; i < n; ++i) {
        const std::uint8_t c = data[i];
        PutValue(bits, 6 * i, 6, c >= 32 && c <= 95 ? c - 32u : 0u);
    }
}

unsigned HexDigit(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10u;
    return 0;
}

// One leading character, 15 digits, one separator, 15 digits: 30 digits of 4 bits.
void UnpackHexText(const std::uint8_t* data, int length, BitArray& bits) {
    const int n = std::min(TextLength(data, length), kHexTextLength);
    int digit = 0;
    // The loop runs over all 32 places even for a short text, so each digit has a fixed position.
    // Index 15 is digit 14 at positions 56-59; index 17, after the separator, is digit 15 at
    // positions 60-63.
    for (int i = 1; i < kHexTextLength; ++i) {
        if (i == kHexSeparatorIndex) continue;
        if (i < n) PutValue(bits, 4 * digit, 4, HexDigit(data[i]));
        ++digit;
    }
}

// The length is not cut at a zero byte here, because 0 is an ordinary six-bit value. Bytes below
// 128 keep their low six bits (65 gives 1); higher ones give 0.
void UnpackSixBitBytes(const std::uint8_t* data, int length, BitArray& bits) {
    const int n = std::min(length, kTagValueCount);
    for (int i = 0; i < n; ++i) {
        const std::uint8_t c = data[i];
        PutValue(bits, 6 * i, 6, c < 128 ? c & 63u : 0u);
    }
}

void Unpack(const std::uint8_t* data, int length, int encoding, BitArray& bits) {
    switch (encoding) {
        case kEncodingSixBitText:
            UnpackSixBitText(data, length, bits);
            break;
        case kEncodingHexText:
            UnpackHexText(data, length, bits);
            break;
        case kEncodingSixBitBytes:
            UnpackSixBitBytes(data, length, bits);
            break;
        default:
            break;  // an unknown encoding leaves every bit 0
    }
}

// The length is tested first, so a null pointer, which the caller pairs with length 0, is not
// read.
bool BeginsWith(const std::uint8_t* data, int length, const char* prefix) {
    const int n = static_cast<int>(std::strlen(prefix));
    return length >= n && std::memcmp(data, prefix, static_cast<std::size_t>(n)) == 0;
}

bool FieldTextBeginsWith(const core::DecodedTagRecord& tag, int field, const char* prefix) {
    return std::strncmp(tag.fieldText[field], prefix, std::strlen(prefix)) == 0;
}

// For other codes both decoders set the group to 0 before looking up the format.
bool IsFormatCodeWithGroup(int formatCode) {
    return formatCode == kFormatCodeAlternate || formatCode == kFormatCodeStandard ||
           formatCode == kFormatCodeDynamicA || formatCode == kFormatCodeDynamicB;
}

// A decimal text of the format table ("0", "45", empty); anything after the digits is ignored.
std::int64_t ParseMinimum(const char (&text)[kFormatValueSize]) {
    const std::string_view s = core::TextOf(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    std::int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) value = value * 10 + (s[i] - '0');
    return negative ? -value : value;
}

// Collects one field's text in place, cut to the record's 10 characters.
class FieldText {
  public:
    // Everything is zeroed first and Put stops before the last byte, so the text stays terminated
    // at whatever length.
    explicit FieldText(char (&out)[core::kTagFieldTextSize]) : out_(out) { std::memset(out_, 0, sizeof out_); }
    void Put(char c) {
        if (n_ < kMaxFieldChars) out_[n_++] = c;
    }
    void PutText(const char* text) {
        while (*text) Put(*text++);
    }
    void PutDecimal(std::int64_t value) {
        char digits[24];
        int count = 0;
        // Negating in unsigned arithmetic also works for the most negative value, whose magnitude
        // does not fit the signed type.
        std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        // The loop body runs at least once so that 0 is written as "0". Digits come out lowest
        // first and are put in reverse.
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) Put('-');
        while (count > 0) Put(digits[--count]);
    }

  private:
    char (&out_)[core::kTagFieldTextSize];
    int n_ = 0;
};

// `n` digits of `value` in base `radix`, most significant first, the first one increased by 1.
void BaseDigits(std::uint64_t value, int radix, int n, int (&digits)[kMaxFieldChars]) {
    // Filling from the end gives leading zero digits where the value is small; whatever exceeds n
    // digits is dropped.
    for (int k = n - 1; k >= 0; --k) {
        digits[k] = static_cast<int>(value % static_cast<std::uint64_t>(radix));
        value /= static_cast<std::uint64_t>(radix);
    }
    if (n > 0) ++digits[0];
}

// The length of the format's maximum text sets how many characters are written; the cap keeps them
// within the digit arrays.
int TextWidth(const char (&maximum)[kFormatValueSize]) {
    return std::min(static_cast<int>(core::TextOf(maximum).size()), kMaxFieldChars);
}

void ConvertField(const TagFormat& format, int i, const BitArray& bits, int position, std::uint64_t value,
                  FieldText& text) {
    switch (format.conversion[i]) {
        case kSixBitText: {
            // Up to 30 bits give bitCount/6 characters; a longer field gives 5 characters from its first
            // 30 bits and (bitCount-30)/6 from the positions after them: either way consecutive characters.
            const int chars = std::min(format.bitCount[i] / 6, kMaxFieldChars);
            // The characters come from the bits, not from `value`, so a follower's bits do not
            // appear in them. Leftover bits are ignored: 32 bits give 5 characters.
            for (int c = 0; c < chars; ++c) {
                text.Put(static_cast<char>(AppendBits(bits, position + 6 * c, 6, 0) + 32));
            }
            break;
        }
        // With a width of 4, value 1000 has the base-27 digits 0, 1, 10, 1. Increasing the first
        // gives 1, 1, 10, 1, written "AAJA"; a 0 in a later place is a blank.
        case kInitial: {
            const int n = TextWidth(format.maximum[i]);
            int digits[kMaxFieldChars] = {};
            BaseDigits(value, 27, n, digits);
            for (int k = 0; k < n; ++k) text.Put(digits[k] == 0 ? ' ' : static_cast<char>(64 + digits[k]));
            break;
        }
        case kBase37: {
            const int n = TextWidth(format.maximum[i]);
            int digits[kMaxFieldChars] = {};
            BaseDigits(value, 37, n, digits);
            for (int k = 0; k < n; ++k) {
                const int d = digits[k];
                text.Put(static_cast<char>(d == 0 ? '0' : d <= 10 ? 48 + d : 54 + d));
            }
            break;
        }
        case kNumber:
        case kNumberLength:
        case kNumberLowPart:
            // The bits hold the distance from the minimum: 10 with minimum "45" is written "55".
            // The sum is unsigned and then read as signed, so 3 with minimum "-5" gives "-2".
            text.PutDecimal(
                static_cast<std::int64_t>(value + static_cast<std::uint64_t>(ParseMinimum(format.minimum[i]))));
            break;
        case kSide:
            text.PutText(value == 0 ? "Left" : "Right");
            break;
        case kFuel: {
            // The device's own gallon scaling, kept bit for bit in unsigned 32-bit arithmetic.
            const auto w =
                static_cast<std::uint32_t>(value + static_cast<std::uint64_t>(ParseMinimum(format.minimum[i])));
            // Multiplying before dividing keeps the precision: w = 3 gives 316800 / 1000 = 316, so
            // 319. The product wraps from w = 40673 on, so a wider type would change the results
            // there.
            const std::uint32_t gallons = w + (w * 105600u) / 1000u;
            text.PutDecimal(gallons);
            break;
        }
        default:
            break;  // no text
    }
}

bool SameName(const TagFormat& format, int a, int b) {
    return std::strncmp(format.fieldName[a], format.fieldName[b], kFormatNameSize) == 0;
}

// Walks the format's fields over the bits and writes their texts; returns the number of fields walked.
int WalkFields(const TagFormat& format, const BitArray& bits, int frameNumber, core::DecodedTagRecord& tag) {
    int fieldCount = 0;
    for (int i = 0; i < kFormatFields; ++i) {
        if (format.fieldName[i][0] == '\0') break;
        // Counted before the skips below, so the count covers field indexes, not texts written: a
        // split field adds 2. Readers that loop over the texts by index depend on this.
        ++fieldCount;
        // The second half of a split field is read together with the first.
        if (i > 0 && SameName(format, i, i - 1)) continue;
        const int fieldFrame = format.frame[i];
        // A frame number of -1 matches neither test, so a tag without frames has the fields of
        // both walked.
        if (frameNumber == 1 && fieldFrame == kSecondFrame) continue;
        if (frameNumber == 2 && fieldFrame == kFirstFrame) continue;

        const int position = ArrayPosition(format.startBit[i]);
        std::uint64_t value = AppendBits(bits, position, format.bitCount[i], 0);
        if (i + 1 < kFormatFields && SameName(format, i + 1, i)) {
            int followerStart = format.startBit[i + 1];
            // A start bit that falls below 0 here reads as 0 bits (BitAt), never outside the array.
            if (frameNumber == 2 && fieldFrame == kSecondFrame) followerStart -= kSecondFrameFollowerOffset;
            // The 128 must come off before the gap is closed: 138 becomes 10 and stays 10, while
            // closing the gap first would give 134 - 128 = 6.
            const int followerPosition = followerStart >= 60 ? followerStart - 4 : followerStart;
            // The first half ends up as the high part: 3 followed by a four-bit 9 gives 3 * 16 + 9
            // = 57.
            value = AppendBits(bits, followerPosition, format.bitCount[i + 1], value);
        }
        FieldText text(tag.fieldText[i]);
        ConvertField(format, i, bits, position, value, text);
    }
    return fieldCount;
}

// The decoded record of a read: the fields the format's table gives and what the read was found to be.
void FillRecord(const TagFormat& format, const BitArray& bits, int frameNumber, int slot, int formatCode, int group,
                core::DecodedTagRecord& tag) {
    std::memset(tag.fieldText, 0, sizeof tag.fieldText);
    tag.padding0 = 0;
    tag.fieldCount = WalkFields(format, bits, frameNumber, tag);
    tag.valid = 1;
    tag.frameNumber = static_cast<std::int8_t>(frameNumber);
    tag.kind = static_cast<std::uint8_t>(slot);
    tag.formatCode = formatCode;
    tag.equipmentGroup = group;
}

}  // namespace

// Finds the format a stored tag was decoded with: ordinary kinds are slots already, while the
// special kinds lie outside the table and must be mapped back. Other values give -1.
int DecodedFormatSlot(int kind) {
    if (kind >= 0 && kind < kFormatSlots) return kind;
    if (kind == core::kKindTrackTag || kind == core::kKindSpotTag) return kAsciiSlot;
    if (kind == core::kKindTransponderTag) return kSiteSlot;
    return -1;
}

TagDecoder::TagDecoder(const TagFormatTable& formats, core::Diagnostics& diagnostics)
    : formats_(formats), diagnostics_(diagnostics) {}

int TagDecoder::DecodeTagData(const std::uint8_t* data, core::DecodedTagRecord& tag, int encoding, int length) const {
    core::FunctionTrace trace(diagnostics_, "DecodeTagData");
    const int customerCode = formats_.CustomerCode();
    if (data == nullptr || length < 0) length = 0;
    length = std::min(length, kMaxTagDataLength);

    BitArray bits = {};
    int frameNumber = -1;
    int group = -1;
    int formatCode = 0;
    int slot = -1;
    bool sara = false;

    if (length >= kUnpackedLength) {
        Unpack(data, length, encoding, bits);
        if (customerCode == kSaraEdition) {
            sara = true;
            for (const int at : kSaraDelimiterPositions) sara = sara && AppendBits(bits, at, 6, 0) == 0;
        }
        if (sara) {
            slot = kSiteSlot;
            group = kGroupSite;
        } else {
            formatCode = static_cast<int>(AppendBits(bits, kFormatCodePosition, kFormatCodeBits, 0));
            group = static_cast<int>(AppendBits(bits, kEquipmentGroupPosition, kEquipmentGroupBits, 0));
            if (!IsFormatCodeWithGroup(formatCode)) group = 0;
            frameNumber = 1;
            if (IsTwoFrameFormatCode(formatCode)) frameNumber = BitAt(bits, kFramePosition) == 1 ? 2 : 1;
            if (length < kFullLength) formatCode = 0;
            slot = formats_.FindTagFormat(formatCode, group);
        }
    }

    int special = 0;
    if (!sara && (slot == -1 || slot == kAsciiSlot)) {
        if (BeginsWith(data, length, "TRK")) {
            special = core::kKindTrackTag;
        } else if (BeginsWith(data, length, "SPOT")) {
            special = core::kKindSpotTag;
        }
        if (special != 0) {
            // Track and spot tags are text: their characters fill the record, whatever the encoding.
            std::memset(bits, 0, sizeof bits);
            UnpackSixBitText(data, length, bits);
            slot = kAsciiSlot;
            formatCode = 0;
        } else if (slot == -1) {
            slot = kAsciiSlot;
            formatCode = 0;
        }
    }

    FillRecord(formats_.GetTagFormatData(slot), bits, frameNumber, slot, formatCode, group, tag);

    if (special != 0) {
        tag.kind = static_cast<std::uint8_t>(special);
        return special;
    }
    if (slot == kAsciiSlot) {
        if (FieldTextBeginsWith(tag, 0, "TRK")) {
            tag.kind = core::kKindTrackTag;
            return core::kKindTrackTag;
        }
        if (FieldTextBeginsWith(tag, 0, "SPOT")) {
            tag.kind = core::kKindSpotTag;
            return core::kKindSpotTag;
        }
    }
    if (slot == kSiteSlot && customerCode == kTransponderEdition) {
        tag.equipmentGroup = kGroupSite;
        tag.kind = core::kKindTransponderTag;
        return core::kKindTransponderTag;
    }
    return slot;
}

int TagDecoder::DecodeReportText(std::string_view text, ReportText reading, core::DecodedTagRecord& tag) const {
    core::FunctionTrace trace(diagnostics_, "DecodeTagData");
    BitArray bits = {};
    UnpackSixBitText(reinterpret_cast<const std::uint8_t*>(text.data()),
                     static_cast<int>(std::min<std::size_t>(text.size(), kSixBitTextLength)), bits);
    int formatCode = static_cast<int>(AppendBits(bits, kFormatCodePosition, kFormatCodeBits, 0));
    int group = static_cast<int>(AppendBits(bits, kEquipmentGroupPosition, kEquipmentGroupBits, 0));
    if (!IsFormatCodeWithGroup(formatCode)) group = 0;
    int frameNumber = 1;
    if (IsTwoFrameFormatCode(formatCode)) frameNumber = BitAt(bits, kFramePosition) == 1 ? 2 : 1;
    int slot = reading == ReportText::AsText ? -1 : formats_.FindTagFormat(formatCode, group);
    if (slot == -1) {
        slot = kAsciiSlot;
        formatCode = 0;
    }
    FillRecord(formats_.GetTagFormatData(slot), bits, frameNumber, slot, formatCode, group, tag);
    return slot;
}

}  // namespace tags
