#include "tags/tag_encoder.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/records/decoded_tag_record.h"
#include "core/records/record_layout.h"
#include "platform/status.h"

namespace tags {

namespace {

constexpr int kMaxFieldChars = core::kTagFieldTextSize - 1;
// A second-frame start bit of 128 + n stands for data bit n of that frame; BitsOf takes this off
// the low part of a split field.
constexpr int kSecondFrameFollowerOffset = 128;
// With at most 62 bits, the largest raw value plus a table minimum of up to 15 digits still fits a
// signed 64-bit integer.
constexpr int kMaxNumberBits = 62;

// Who set each array position, to refuse two values for one bit.
constexpr int kFreeBit = -1;
constexpr int kHeaderBit = -2;  // equipment group and format code
constexpr int kFrameBit = -3;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Every refusal of the builder is a value the caller gave that cannot be encoded.
platform::Status Invalid(const std::string& why) { return platform::Status::InvalidArgument(why); }

class TagBuilder {
  public:
    explicit TagBuilder(const TagFormat& format) : format_(format) { owner_.fill(kFreeBit); }

    platform::Status Build(const std::vector<FieldValue>& fields);
    const std::array<std::uint8_t, kTagBitCount>& Bits() const { return bits_; }

  private:
    // Where a field sits, in array positions rather than the table's data bit numbers. Without a
    // follower followerCount is 0, so count + followerCount is the full width either way.
    struct FieldBits {
        int position;
        int count;
        bool hasFollower;  // the low part of a split field
        int followerPosition;
        int followerCount;
    };

    platform::Status SetFrame(const std::vector<FieldValue>& fields);
    platform::Status ResolveField(const std::string& name, int& field) const;
    platform::Status SetField(int field, const std::string& value);
    platform::Status Claim(int owner, int position, int count);
    platform::Status WriteValue(int field, const FieldBits& where, std::uint64_t value);
    FieldBits BitsOf(int field) const;
    bool IsSplitLow(int field) const {
        return field > 0 && FieldNameOf(format_, field) == FieldNameOf(format_, field - 1);
    }
    std::string Describe(int owner) const;

    const TagFormat& format_;
    int fieldCount_ = FieldCountOf(format_);
    int frame_ = 1;
    std::array<std::uint8_t, kTagBitCount> bits_{};
    // Holds a field index from 0 up, or one of the negative marks above.
    std::array<int, kTagBitCount> owner_{};
};

platform::Status TagBuilder::Build(const std::vector<FieldValue>& fields) {
    const int formatCode = format_.formatCode;
    if (formatCode != 0) {
        if (formatCode < 0 || formatCode >= (1 << kFormatCodeBits))
            return Invalid("the format code does not fit in 6 bits");
        const int group = format_.equipmentGroup;
        // A group of more than 5 bits (99, the site formats) is not carried by the tag itself.
        if (group >= 0 && group < (1 << kEquipmentGroupBits)) {
            (void)Claim(kHeaderBit, kEquipmentGroupPosition, kEquipmentGroupBits);  // the first claim: it cannot clash
            for (int k = 0; k < kEquipmentGroupBits; ++k) {
                bits_[kEquipmentGroupPosition + k] =
                    static_cast<std::uint8_t>((group >> (kEquipmentGroupBits - 1 - k)) & 1);
            }
        }
        (void)Claim(kHeaderBit, kFormatCodePosition, kFormatCodeBits);  // apart from the group's bits: no clash
        for (int k = 0; k < kFormatCodeBits; ++k) {
            bits_[kFormatCodePosition + k] = static_cast<std::uint8_t>((formatCode >> (kFormatCodeBits - 1 - k)) & 1);
        }
    }
    if (platform::Status error = SetFrame(fields); !error.ok()) return error;

    std::array<bool, kFormatFields> given{};
    for (const FieldValue& field : fields) {
        if (field.name == kFrameFieldName) continue;
        int index = -1;
        if (platform::Status error = ResolveField(field.name, index); !error.ok()) return error;
        if (given[index]) return Invalid("field " + Quoted(field.name) + " is given twice");
        given[index] = true;
        if (platform::Status error = SetField(index, field.value); !error.ok()) return error;
    }
    return platform::Status::Ok();
}

platform::Status TagBuilder::SetFrame(const std::vector<FieldValue>& fields) {
    bool seen = false;
    for (const FieldValue& field : fields) {
        if (field.name != kFrameFieldName) continue;
        if (seen) return Invalid("field \"Frame\" is given twice");
        seen = true;
        if (!IsTwoFrameFormatCode(format_.formatCode)) {
            return Invalid("\"Frame\" applies only to two-frame formats (format codes 36 and 37)");
        }
        if (field.value != "1" && field.value != "2")
            return Invalid("\"Frame\" must be 1 or 2, not " + Quoted(field.value));
        frame_ = field.value == "2" ? 2 : 1;
        (void)Claim(kFrameBit, kFramePosition, 1);  // before any field and apart from the header's bits: no clash
        bits_[kFramePosition] = frame_ == 2 ? 1 : 0;
    }
    return platform::Status::Ok();
}

platform::Status TagBuilder::ResolveField(const std::string& name, int& field) const {
    if (name.size() > 1 && name[0] == '#') {
        int index = 0;
        for (std::size_t i = 1; i < name.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(name[i])) || index > kFormatFields) {
                return Invalid("bad field number " + Quoted(name));
            }
            index = index * 10 + (name[i] - '0');
        }
        if (index >= fieldCount_) return Invalid("format " + Quoted(FormatNameOf(format_)) + " has no field " + name);
        if (IsSplitLow(index)) {
            return Invalid("field " + name + " is the low part of " + Quoted(FieldNameOf(format_, index)) +
                           ": give the whole value under that name");
        }
        field = index;
        return platform::Status::Ok();
    }
    int found = -1;
    std::string numbers;
    for (int i = 0; i < fieldCount_; ++i) {
        if (IsSplitLow(i) || FieldNameOf(format_, i) != name) continue;
        if (found == -1) {
            found = i;
            numbers = "#" + std::to_string(i);
        } else {
            numbers += ", #" + std::to_string(i);
            found = -2;
        }
    }
    if (found == -1) return Invalid("format " + Quoted(FormatNameOf(format_)) + " has no field " + Quoted(name));
    if (found == -2)
        return Invalid("field name " + Quoted(name) + " is used by fields " + numbers + ": give one of those");
    field = found;
    return platform::Status::Ok();
}

// Takes the high part from the field's own entry and the low part from the next entry if it has
// the same name. The railcar "Length" gives 3 bits at position 90 (data bit 94) and 9 bits at
// position 47.
TagBuilder::FieldBits TagBuilder::BitsOf(int field) const {
    FieldBits where{ArrayPosition(format_.startBit[field]), format_.bitCount[field], false, 0, 0};
    if (field + 1 < kFormatFields && !FieldNameOf(format_, field).empty() &&
        FieldNameOf(format_, field + 1) == FieldNameOf(format_, field)) {
        // Data bits 60 to 63 have no place in the array, so bit 64 lands at position 60. The frame
        // offset must come off first, or the comparison with 60 would see the wrong number.
        int start = format_.startBit[field + 1];
        if (frame_ == 2 && format_.frame[field] == kSecondFrame) start -= kSecondFrameFollowerOffset;
        where.hasFollower = true;
        where.followerPosition = start >= 60 ? start - 4 : start;
        where.followerCount = format_.bitCount[field + 1];
    }
    return where;
}

std::string TagBuilder::Describe(int owner) const {
    if (owner == kHeaderBit) return "the equipment group and format code";
    if (owner == kFrameBit) return "the frame bit";
    return "field " + Quoted(FieldNameOf(format_, owner));
}

platform::Status TagBuilder::Claim(int owner, int position, int count) {
    if (position < 0 || count < 0 || position + count > kTagBitCount) {
        return Invalid(Describe(owner) + " lies outside the tag's 120 bits");
    }
    for (int k = 0; k < count; ++k) {
        const int other = owner_[position + k];
        if (other != kFreeBit && other != owner)
            return Invalid(Describe(owner) + " shares bits with " + Describe(other));
    }
    for (int k = 0; k < count; ++k) owner_[position + k] = owner;
    return platform::Status::Ok();
}

platform::Status TagBuilder::WriteValue(int field, const FieldBits& where, std::uint64_t value) {
    if (platform::Status error = Claim(field, where.position, where.count); !error.ok()) return error;
    if (where.hasFollower) {
        if (platform::Status error = Claim(field, where.followerPosition, where.followerCount); !error.ok())
            return error;
    }
    // Most significant first: the field's own bits, then its follower's.
    int remaining = where.count + where.followerCount;
    auto put = [&](int position, int count) {
        for (int k = 0; k < count; ++k) {
            --remaining;
            bits_[position + k] = static_cast<std::uint8_t>((value >> remaining) & 1u);
        }
    };
    put(where.position, where.count);
    if (where.hasFollower) put(where.followerPosition, where.followerCount);
    return platform::Status::Ok();
}

// A decimal integer: optional sign and digits only.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Refuses an empty text and a lone sign; at most 15 digits keep the sum well inside 64 bits.
    if (i == text.size() || text.size() - i > 15) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// Reads a limit from the format table; a text that is not a whole number counts as missing too.
std::int64_t TableNumber(const char (&text)[kFormatValueSize], std::int64_t whenEmpty) {
    const std::string_view s = core::TextOf(text);
    if (s.empty()) return whenEmpty;
    return ParseInteger(s).value_or(whenEmpty);
}

std::string ToUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The integer division drops the fraction: w = 3 gives 3 + 316 = 319.
std::uint32_t FuelText(std::uint32_t w) { return w + (w * 105600u) / 1000u; }

platform::Status TagBuilder::SetField(int field, const std::string& value) {
    const std::string name = Quoted(FieldNameOf(format_, field));
    const int fieldFrame = format_.frame[field];
    if ((frame_ == 1 && fieldFrame == kSecondFrame) || (frame_ == 2 && fieldFrame == kFirstFrame)) {
        return Invalid("field " + name + " is not present in frame " + std::to_string(frame_));
    }
    const FieldBits where = BitsOf(field);
    const int totalBits = where.count + where.followerCount;
    const std::uint64_t limit = totalBits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << totalBits) - 1;
    const std::string bitsText = " (" + std::to_string(totalBits) + " bits)";

    switch (format_.conversion[field]) {
        case kSixBitText: {
            const int chars = std::min(where.count / 6, kMaxFieldChars);
            const std::string text = ToUpper(value);
            if (static_cast<int>(text.size()) > chars) {
                return Invalid("field " + name + " takes at most " + std::to_string(chars) + " characters");
            }
            if (platform::Status error = Claim(field, where.position, where.count); !error.ok()) return error;
            for (int c = 0; c < chars; ++c) {
                const unsigned char ch = c < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[c]) : ' ';
                if (ch < 32 || ch > 95) {
                    return Invalid("field " + name + ": character " + Quoted(std::string(1, static_cast<char>(ch))) +
                                   " has no six-bit code");
                }
                const unsigned v = ch - 32u;
                for (int k = 0; k < 6; ++k)
                    bits_[where.position + 6 * c + k] = static_cast<std::uint8_t>((v >> (5 - k)) & 1u);
            }
            return platform::Status::Ok();
        }
        case kInitial:
        case kBase37: {
            const bool initial = format_.conversion[field] == kInitial;
            const int n = std::min(static_cast<int>(core::TextOf(format_.maximum[field]).size()), kMaxFieldChars);
            const int radix = initial ? 27 : 37;
            std::string text = ToUpper(value);
            if (text.empty() || static_cast<int>(text.size()) > n) {
                return Invalid("field " + name + " takes 1 to " + std::to_string(n) + " characters");
            }
            text.resize(static_cast<std::size_t>(n), initial ? ' ' : '0');
            std::uint64_t v = 0;
            for (int k = 0; k < n; ++k) {
                const char c = text[static_cast<std::size_t>(k)];
                int digit = -1;
                if (initial) {
                    if (c == ' ') digit = 0;
                    if (c >= 'A' && c <= 'Z') digit = c - 64;
                } else {
                    if (c >= '0' && c <= ':') digit = c - 48;
                    if (c >= 'A' && c <= 'Z') digit = c - 54;
                }
                if (k == 0) --digit;  // the first character is coded one lower
                if (digit < 0) {
                    return Invalid("field " + name + ": " + Quoted(value) + " is not a valid " +
                                   (initial ? "initial (letters, blank-padded)" : "base-37 text"));
                }
                v = v * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
            }
            if (v > limit) return Invalid("field " + name + ": " + Quoted(value) + " does not fit" + bitsText);
            return WriteValue(field, where, v);
        }
        case kNumber:
        case kNumberLength:
        case kNumberLowPart: {
            if (totalBits > kMaxNumberBits) return Invalid("field " + name + " is too wide to encode");
            const std::optional<std::int64_t> number = ParseInteger(value);
            if (!number) return Invalid("field " + name + ": " + Quoted(value) + " is not a whole number");
            const std::int64_t minimum = TableNumber(format_.minimum[field], 0);
            std::int64_t maximum = minimum + static_cast<std::int64_t>(limit);
            maximum = std::min(maximum, TableNumber(format_.maximum[field], maximum));
            if (*number < minimum || *number > maximum) {
                return Invalid("field " + name + ": " + value + " is outside " + std::to_string(minimum) + " to " +
                               std::to_string(maximum));
            }
            return WriteValue(field, where, static_cast<std::uint64_t>(*number - minimum));
        }
        case kSide: {
            std::uint64_t v = 0;
            if (EqualsIgnoringCase(value, "Left")) {
                v = 0;
            } else if (EqualsIgnoringCase(value, "Right")) {
                v = 1;
            } else {
                return Invalid("field " + name + " must be Left or Right, not " + Quoted(value));
            }
            if (totalBits < 1) return Invalid("field " + name + " has no bits");
            return WriteValue(field, where, v);
        }
        case kFuel: {
            if (totalBits > 32) return Invalid("field " + name + " is too wide to encode");
            const std::optional<std::int64_t> number = ParseInteger(value);
            if (!number || *number < 0 || *number > 0xFFFFFFFFll) {
                return Invalid("field " + name + ": " + Quoted(value) + " is not a fuel reading");
            }
            const std::int64_t minimum = TableNumber(format_.minimum[field], 0);
            // The reading scales the raw value by 106.6 and rounds down, so most readings have no raw
            // value at all: look near the exact quotient.
            const std::int64_t guess = *number * 1000 / 106600;
            std::string nearest;
            for (std::int64_t w = guess - 2; w <= guess + 2; ++w) {
                const std::int64_t raw = w - minimum;
                if (w < 0 || raw < 0 || static_cast<std::uint64_t>(raw) > limit) continue;
                const std::uint32_t reading = FuelText(static_cast<std::uint32_t>(w));
                if (reading == static_cast<std::uint32_t>(*number)) {
                    return WriteValue(field, where, static_cast<std::uint64_t>(raw));
                }
                if (!nearest.empty()) nearest += ", ";
                nearest += std::to_string(reading);
            }
            return Invalid("field " + name + ": no raw value gives exactly " + value +
                           (nearest.empty() ? std::string(" (out of range)") : " (nearest readings: " + nearest + ")"));
        }
        default:
            return Invalid("field " + name + " has no conversion that can be encoded");
    }
}

}  // namespace

// Value 33 becomes 'A'; the mask keeps the result within the codes 32 to 95.
std::string EncodedTag::SixBitText() const {
    std::string text;
    for (const std::uint8_t v : values) text += static_cast<char>((v & 63u) + 32u);
    return text;
}

// Value 33 becomes "21"; the high digit of a six-bit value is at most 3.
std::string EncodedTag::HexText() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t v : values) {
        text += kDigits[v >> 4];
        text += kDigits[v & 15u];
    }
    return text;
}

EncodeResult EncodeTagData(const TagFormat& format, const std::vector<FieldValue>& fields) {
    EncodeResult result;
    TagBuilder builder(format);
    if (const platform::Status built = builder.Build(fields); !built.ok()) {
        result.error = std::string(built.message());
        return result;
    }
    const auto& bits = builder.Bits();
    for (int i = 0; i < kTagValueCount; ++i) {
        std::uint8_t v = 0;
        for (int k = 0; k < 6; ++k) v = static_cast<std::uint8_t>((v << 1) | bits[6 * i + k]);
        result.tag.values[static_cast<std::size_t>(i)] = v;
    }
    result.ok = true;
    return result;
}

}  // namespace tags
