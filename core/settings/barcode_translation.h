#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/settings_records.h"

namespace core {

// What a scanned field barcode fills: the field number (numbering of the scanner: 1 Maint 1, 2 Maint 2,
// 3-9 User 1-7, 10 Status, 11 Consist, 12 Track, 13 Spot), its name and the value.
struct BarcodeTranslation {
    int fieldNumber = 0;
    std::string fieldName;
    std::string value;
};

// The lookups a translation needs from the settings store.
struct BarcodeLookups {
    // The name of user field 0-6 (GetUserName).
    std::function<std::string(int field)> userName;
    // The text of the in-use translation entry for the code text, or nothing (FindBarCodeText + GetBarCodeText).
    std::function<std::optional<std::string>(std::string_view code)> barcodeText;
};

// A 12-digit field barcode: "0", the start code "%02d", a 3-digit field code, a 5-digit value and one
// digit that is not used. Nothing unless translations are on and every part matches.
std::optional<BarcodeTranslation> TranslateBarcode(std::string_view text, const BarcodeSetupRecord& setup,
                                                   const BarcodeLookups& lookups);

}  // namespace core
