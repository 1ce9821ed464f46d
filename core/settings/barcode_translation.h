#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/records/settings_records.h"
#include "core/settings/settings_image_store.h"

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

// The barcode text translations of the saved settings (code number to text) and the field barcode
// translation over them. A bad index is a Data Trap: getters then give entry 0, updates store nothing.
// Any thread; each entry is copied in and out under the settings image's lock. Everything referenced must
// outlive the texts.
class BarcodeTexts {
  public:
    BarcodeTexts(Diagnostics& diagnostics, SettingsImageStore& image);
    BarcodeTexts(const BarcodeTexts&) = delete;
    BarcodeTexts& operator=(const BarcodeTexts&) = delete;

    BarcodeTextRecord GetBarCodeText(int index) const;
    void UpdateBarCodeText(int index, const BarcodeTextRecord& record);  // saves
    // The in-use entry whose code equals the number of the text, -1 if none (or the text holds no number).
    int FindBarCodeText(std::string_view codeText) const;
    // The first entry not in use, -1 if none.
    int FindFreeBarCodeText() const;

    // The field barcode with the barcode setup, the user field names and the texts now saved.
    std::optional<BarcodeTranslation> TranslateBarcode(std::string_view text) const;

  private:
    Diagnostics& diagnostics_;
    SettingsImageStore& image_;
};

}  // namespace core
