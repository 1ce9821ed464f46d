/*
 * Checks the text rules behind the vehicle entry dialog without a dialog or a store: how a typed
 * initial is filled and judged, what counts as a number, and how two keypads build one. Each
 * keypad call takes the field's present text and returns the new one. A run of keys is therefore
 * tested by feeding each result back in.
 */
#include "ui/dialogs/vehicle_entry_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(VehicleEntryChecksTest, InitialIsUpperCasedBlankFilledAndNeedsTwoLetters) {
    struct Case {
        const char* typed;
        const char* stored;
        bool legal;
    };
    // The rows fit two blanks added and the result cut to four characters: "A" gives three
    // characters and is refused, "UP1" gives "UP1 ". The legal ones have four characters, letters
    // or blanks only, so "  A" passes with one letter while "é", two bytes outside A to Z, does
    // not.
    const Case cases[] = {
        {"A", "A  ", false},    {"ab", "AB  ", true},   {"UP", "UP  ", true},  {"kmr", "KMR ", true},
        {"ABCD", "ABCD", true}, {"UP1", "UP1 ", false}, {"", "  ", false},     {" UP", " UP ", true},
        {"U P", "U P ", true},  {"A-B", "A-B ", false}, {"  A", "  A ", true}, {"é", "\xc3\xa9  ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string initial = ui::EntryInitial(c.typed);
        EXPECT_EQ(initial, c.stored);
        EXPECT_EQ(ui::IsLegalInitial(initial), c.legal);
    }
}

TEST(VehicleEntryChecksTest, NumberIsDigitsOnly) {
    EXPECT_TRUE(ui::IsLegalNumber("0"));
    EXPECT_TRUE(ui::IsLegalNumber("999999"));
    EXPECT_FALSE(ui::IsLegalNumber(""));
    EXPECT_FALSE(ui::IsLegalNumber("12 3"));
    EXPECT_FALSE(ui::IsLegalNumber("-12"));
}

TEST(VehicleEntryChecksTest, TheTwoKeypads) {
    struct Case {
        std::vector<const char*> keys;
        const char* number;  // "Add Railcar": the field as a number
        const char* text;    // "Manual Entry": the field as text
    };
    // For 0 0 7 the number goes "0", "0", "7" while the text keeps its zeros; a seventh digit
    // pushes out the first in both. Back on an empty field and an unknown key change nothing.
    const Case cases[] = {
        {{"0", "0", "7"}, "7", "007"},
        {{"1", "2", "3", "4", "5", "6", "7"}, "234567", "234567"},
        {{"9", "Back"}, "", ""},
        {{"4", "2", "Back"}, "4", "4"},
        {{"1", "0", "Back", "Back", "Back"}, "", ""},
        {{"5", "5", "Clear"}, "", ""},
        {{"0"}, "0", "0"},
        {{"X"}, "", ""},
    };
    for (const Case& c : cases) {
        std::string number;
        std::string text;
        std::string keys;
        for (const char* key : c.keys) {
            number = ui::NumberKeypad(number, key);
            text = ui::TextKeypad(text, key);
            keys += std::string(key) + " ";
        }
        SCOPED_TRACE(keys);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(ui::NumberKeypad("0042", "1"), "421") << "a typed field counts as its number";
    EXPECT_EQ(ui::NumberKeypad("12x", "3"), "123") << "up to its first non-digit";
    EXPECT_TRUE(ui::IsKeypadKey("Back"));
    EXPECT_FALSE(ui::IsKeypadKey("OK"));
    EXPECT_FALSE(ui::IsKeypadKey("10"));
}

}  // namespace
