#include "core/settings/barcode_translation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/settings_fixture.h"

namespace core {
namespace {

using testsupport::SettingsFixture;

class BarcodeTranslationTest : public ::testing::Test {
  protected:
    // Turns translations on, without which no barcode gives a result. Renaming user fields 0 and 6
    // shows that names are looked up in the settings, while the others keep their defaults, such
    // as "User 4" for index 3.
    BarcodeTranslationTest() {
        BarcodeSetupRecord setup = s.GetBarcodeSetupData();
        setup.translations = 1;
        s.UpdateBarcodeSetupData(setup);
        s.UpdateUserName(0, "Car Owner");
        s.UpdateUserName(6, "Seal");
    }

    void AddText(int index, int code, const char* text, bool inUse = true) {
        BarcodeTextRecord entry{};
        entry.inUse = inUse ? 1 : 0;
        entry.code = code;
        SetText(entry.text, text);
        s.Barcodes().UpdateBarCodeText(index, entry);
    }

    // The settings belong to f, so f must stand before the reference s, as members are set up in
    // the order they are declared.
    SettingsFixture f;
    Settings& s = *f.settings;
};

TEST_F(BarcodeTranslationTest, FieldCodesGiveFieldNumberNameAndValue) {
    struct Case {
        const char* text;
        int field;  // 0 = no result
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"099210123459", 1, "Maintenance 1", "12345"},
        {"099211000010", 2, "Maintenance 2", "00001"},
        {"099200543210", 10, "Status", "54321"},
        {"099201999999", 11, "Consist", "99999"},
        {"099100000070", 12, "Track", "00007"},
        {"099110000120", 13, "Spot", "00012"},
        {"099300111110", 3, "Car Owner", "11111"},
        {"099303222220", 6, "User 4", "22222"},
        {"099306333330", 9, "Seal", "33333"},
        // no result:
        {"09921012345", 0, "", ""},    // 11 characters
        {"0992101234599", 0, "", ""},  // 13 characters
        {"199210123459", 0, "", ""},   // does not start with 0
        {"098210123459", 0, "", ""},   // another start code
        {"099307123459", 0, "", ""},   // unknown field code
        {"099212123459", 0, "", ""},   // unknown field code
        {"09921012345A", 0, "", ""},   // not all digits
        {"0992101234 9", 0, "", ""},   // not all digits
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        const std::optional<BarcodeTranslation> result = s.Barcodes().TranslateBarcode(c.text);
        if (c.field == 0) {
            EXPECT_FALSE(result.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(result.has_value()) << c.text;
        EXPECT_EQ(result->fieldNumber, c.field) << c.text;
        EXPECT_EQ(result->fieldName, c.name) << c.text;
        EXPECT_EQ(result->value, c.value) << c.text;
    }
}

TEST_F(BarcodeTranslationTest, ValueIsReplacedByTheTextStoredForItsCode) {
    AddText(3, 12345, "Bad order");
    AddText(4, 22222, "Not in use", false);
    const auto stored = s.Barcodes().TranslateBarcode("099210123459");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->fieldNumber, 1);
    EXPECT_EQ(stored->value, "Bad order");

    // An entry that is not in use does not translate; code 1 is found from the value "00001".
    AddText(5, 1, "One");
    EXPECT_EQ(s.Barcodes().TranslateBarcode("099211222220")->value, "22222");
    EXPECT_EQ(s.Barcodes().TranslateBarcode("099211000010")->value, "One");
}

TEST_F(BarcodeTranslationTest, TranslationsOffOrAnotherStartCodeGiveNothing) {
    BarcodeSetupRecord setup = s.GetBarcodeSetupData();
    setup.translations = 0;
    s.UpdateBarcodeSetupData(setup);
    EXPECT_FALSE(s.Barcodes().TranslateBarcode("099210123459").has_value());

    // A one-digit start code is printed with a leading zero.
    setup.translations = 1;
    setup.defaultStartCode = 5;
    s.UpdateBarcodeSetupData(setup);
    EXPECT_FALSE(s.Barcodes().TranslateBarcode("099210123459").has_value());
    ASSERT_TRUE(s.Barcodes().TranslateBarcode("005210123459").has_value());
    EXPECT_EQ(s.Barcodes().TranslateBarcode("005210123459")->value, "12345");

    // A start code of three digits can never match the two characters.
    setup.defaultStartCode = 123;
    s.UpdateBarcodeSetupData(setup);
    EXPECT_FALSE(s.Barcodes().TranslateBarcode("012310123459").has_value());
    EXPECT_TRUE(f.MaintLines().empty());
}

}  // namespace
}  // namespace core
