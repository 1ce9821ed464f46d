#include "core/settings/barcode_translation.h"

#include <cstdint>
#include <cstdio>

#include "core/records/record_layout.h"
#include "core/text/text_helpers.h"

namespace core {

namespace {

struct FieldCode {
    std::string_view code;
    int fieldNumber;
    std::string_view name;  // empty: the name of a user field
};

constexpr FieldCode kFieldCodes[] = {
    {"100", 12, "Track"},
    {"110", 13, "Spot"},
    {"200", 10, "Status"},
    {"201", 11, "Consist"},
    {"210", 1, "Maintenance 1"},
    {"211", 2, "Maintenance 2"},
    {"300", 3, {}},
    {"301", 4, {}},
    {"302", 5, {}},
    {"303", 6, {}},
    {"304", 7, {}},
    {"305", 8, {}},
    {"306", 9, {}},
};

// atoi-like: leading blanks, an optional sign, digits; nothing when there is no digit or the number is
// beyond what a code can hold.
std::optional<std::int32_t> NumberOf(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

std::optional<BarcodeTranslation> TranslateBarcode(std::string_view text, const BarcodeSetupRecord& setup,
                                                   const BarcodeLookups& lookups) {
    if (!setup.translations) return std::nullopt;
    if (text.size() != 12 || !IsDigitText(text)) return std::nullopt;
    if (text[0] != '0') return std::nullopt;
    char startCode[16];
    // Two digits at least, so start code 5 is compared as "05"; a code of three digits can't
    // match.
    std::snprintf(startCode, sizeof startCode, "%02d", static_cast<int>(setup.defaultStartCode));
    if (text.substr(1, 2) != startCode) return std::nullopt;

    const std::string_view code = text.substr(3, 3);
    for (const FieldCode& field : kFieldCodes) {
        if (field.code != code) continue;
        BarcodeTranslation result;
        result.fieldNumber = field.fieldNumber;
        if (!field.name.empty()) {
            result.fieldName = std::string(field.name);
        } else if (lookups.userName) {
            // Field numbers 3-9 become user fields 0-6: "099300000123" with start code 99 gives
            // field 3, name lookup 0 and value "00012".
            result.fieldName = lookups.userName(field.fieldNumber - 3);
        }
        const std::string_view value = text.substr(6, 5);
        std::optional<std::string> translated;
        if (lookups.barcodeText) translated = lookups.barcodeText(value);
        result.value = translated ? *translated : std::string(value);
        return result;
    }
    return std::nullopt;
}

BarcodeTexts::BarcodeTexts(Diagnostics& diagnostics, SettingsImageStore& image)
    : diagnostics_(diagnostics), image_(image) {}

BarcodeTextRecord BarcodeTexts::GetBarCodeText(int index) const {
    if (index < 0 || index >= kBarcodeTextCount) {
        diagnostics_.DataTrap("Index error - GetBarCodeText", index, 0);
        index = 0;
    }
    return image_.Read([&](const SettingsImage& image) { return image.barcodeTexts[index]; });
}

void BarcodeTexts::UpdateBarCodeText(int index, const BarcodeTextRecord& record) {
    if (index < 0 || index >= kBarcodeTextCount) {
        diagnostics_.DataTrap("Index error - UpdateBarCodeText", index, 0);
        return;
    }
    image_.Change([&](SettingsImage& image) { image.barcodeTexts[index] = record; });
    image_.Save();
}

int BarcodeTexts::FindBarCodeText(std::string_view codeText) const {
    const std::optional<std::int32_t> code = NumberOf(codeText);
    if (!code) return -1;
    return image_.Read([&](const SettingsImage& image) {
        for (int i = 0; i < kBarcodeTextCount; ++i) {
            const BarcodeTextRecord& entry = image.barcodeTexts[i];
            if (entry.inUse && entry.code == *code) return i;
        }
        return -1;
    });
}

int BarcodeTexts::FindFreeBarCodeText() const {
    return image_.Read([](const SettingsImage& image) {
        for (int i = 0; i < kBarcodeTextCount; ++i) {
            if (!image.barcodeTexts[i].inUse) return i;
        }
        return -1;
    });
}

std::optional<BarcodeTranslation> BarcodeTexts::TranslateBarcode(std::string_view text) const {
    BarcodeLookups lookups;
    lookups.userName = [this](int field) {
        if (field < 0 || field >= kUserFieldNameCount) return std::string();
        return image_.Read(
            [&](const SettingsImage& image) { return std::string(TextOf(image.users.fieldNames[field])); });
    };
    lookups.barcodeText = [this](std::string_view code) -> std::optional<std::string> {
        const int index = FindBarCodeText(code);
        if (index < 0) return std::nullopt;
        const BarcodeTextRecord entry = GetBarCodeText(index);
        return std::string(TextOf(entry.text));
    };
    const BarcodeSetupRecord setup = image_.Read([](const SettingsImage& image) { return image.barcodeSetup; });
    return core::TranslateBarcode(text, setup, lookups);
}

}  // namespace core
