#include "core/text/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace core {
namespace {

TEST(TextHelpersTest, BlankAndDigitTests) {
    struct Case {
        std::string text;
        bool blank;
        bool digit;
    };
    const Case cases[] = {
        {"", 1, 0},
        {" ", 1, 0},
        {"    ", 1, 0},
        {"\t", 0, 0},
        {" a ", 0, 0},
        {"0", 0, 1},
        {"0123456789", 0, 1},
        {"12 ", 0, 0},
        {"-12", 0, 0},
        {"1.5", 0, 0},
        {std::string("1\0"
                     "2",
                     3),
         0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBlankText(c.text), c.blank) << "\"" << c.text << "\"";
        EXPECT_EQ(IsDigitText(c.text), c.digit) << "\"" << c.text << "\"";
    }
}

TEST(TextHelpersTest, ValidInitialNeedsCapitalsOrBlanksWithTheLastLetterAtPositionTwoToFive) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"BNSF", 1}, {"UP  ", 1}, {"UP", 1},     {"KMR ", 1}, {"ABCDE", 1},  {" UP", 1},
        {"A", 0},    {"A   ", 0}, {"", 0},       {"    ", 0}, {"Up  ", 0},   {"bnsf", 0},
        {"UP1 ", 0}, {"U2", 0},   {"ABCDEF", 0}, {"UP-", 0},  {"AB    ", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidInitial(c.text), c.valid) << "\"" << c.text << "\"";
}

TEST(TextHelpersTest, PadInitialUpperCasesAndFillsShortTexts) {
    struct Case {
        const char* text;
        const char* padded;
    };
    // At most two blanks are added and filling stops at four characters: "" becomes two long, "u"
    // three and "UP" four, while "abcde" keeps its five.
    const Case cases[] = {
        {"", "  "}, {"u", "U  "}, {"UP", "UP  "}, {"kmr", "KMR "}, {"bnsf", "BNSF"}, {"abcde", "ABCDE"}, {"u1", "U1  "},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        PadInitial(text);
        EXPECT_EQ(text, c.padded) << "\"" << c.text << "\"";
    }
    // In a fixed initial field the result stays within its four characters.
    char field[5];
    SetText(field, "up");
    PadInitial(field);
    EXPECT_STREQ(field, "UP  ");
}

TEST(TextHelpersTest, PadToWidthAppendsBlanksAndReturnsTheOldLength) {
    struct Case {
        const char* text;
        int width;
        const char* padded;
        int before;
    };
    const Case cases[] = {
        {"AB", 5, "AB   ", 2},      {"", 3, "   ", 0},  {"ABCDE", 5, "ABCDE", 5},
        {"ABCDEF", 3, "ABCDEF", 6}, {"AB", 0, "AB", 2}, {"AB", -4, "AB", 2},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(PadToWidth(text, c.width), c.before) << c.text;
        EXPECT_EQ(text, c.padded) << c.text;
    }
    // A fixed field is never overrun: width 20 in a field of 8 bytes gives 7 characters.
    char field[8];
    SetText(field, "A");
    EXPECT_EQ(PadToWidth(field, 20), 1);
    EXPECT_STREQ(field, "A      ");
}

TEST(TextHelpersTest, FileNameTextKeepsDigitsLettersAndBlanks) {
    struct Case {
        std::string text;
        const char* kept;
    };
    const Case cases[] = {
        {"Track 12", "Track 12"},          {"A/B:C*D?", "ABCD"},   {"", ""},           {"..\\..", ""},
        {"Yard-3 \"East\"", "Yard3 East"}, {"caf\xc3\xa9", "caf"}, {"a\tb\nc", "abc"},
    };
    for (const Case& c : cases) {
        char destination[32];
        // Filled with x so that a missing terminating zero would show up as extra characters in
        // the comparison.
        std::memset(destination, 'x', sizeof destination);
        // The result is the length of the source, not of what was kept: "A/B:C*D?" returns 8
        // although four letters remain.
        EXPECT_EQ(FileNameText(destination, c.text), static_cast<int>(c.text.size())) << c.text;
        EXPECT_STREQ(destination, c.kept) << c.text;
        EXPECT_EQ(FileNameTextOf(c.text), c.kept) << c.text;
    }
    // A destination that is too small is cut, still zero-terminated.
    char small[4];
    EXPECT_EQ(FileNameText(small, "ABCDEFG"), 7);
    EXPECT_STREQ(small, "ABC");
}

}  // namespace
}  // namespace core
