/*
 * Turns the digits of a scanned field barcode into a field number, a field name and a value. The
 * checks run from the cheapest to the table search, and the first that fails gives nothing. Names
 * of user fields and replacement texts come through the caller's lookups, either of which may be
 * unset.
 */
#include "core/settings/barcode_translation.h"

#include <cstdio>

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

}  // namespace core
