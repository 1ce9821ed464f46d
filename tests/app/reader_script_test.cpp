// The script language's words, tag arguments, times and command line, checked in-process.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/reader/command_line.h"
#include "app/reader/local_time_text.h"
#include "app/reader/script_numbers.h"
#include "app/reader/script_tokenizer.h"
#include "app/reader/send_control.h"
#include "app/reader/tag_argument.h"

namespace {

// Runs the reader's text parsers directly on tables of accepted and refused inputs. The tokenizer,
// tag and command-line parsers return a fault text, or nothing when they accept, and write their
// result through an out-parameter; the time and number parsers return an optional that is empty on
// refusal. Out-parameters are handed over holding old content, so the tests also show that a
// parser starts from a clean result. The tests share no state, but the command-line test reuses
// one result object, so the order of its calls matters.
struct TokenCase {
    std::string line;
    std::vector<std::string> words;  // empty with fault set: refused
    // One flag per word. Left empty on a row that has words, the flags are not compared.
    std::vector<bool> quoted;
    bool fault = false;
};

TEST(ReaderScriptTokenizerTest, SplitsQuotesAndEscapesAsTheScriptLanguageSays) {
    const std::vector<TokenCase> cases = {
        {"", {}, {}},
        {"   \t ", {}, {}},
        {"# read \"not a command", {}, {}},
        {"   # indented comment", {}, {}},
        {"wait 1.5", {"wait", "1.5"}, {false, false}},
        {"  clock\t2025-03-21   09:05:03  ", {"clock", "2025-03-21", "09:05:03"}, {false, false, false}},
        {"wait 2\r", {"wait", "2"}, {false, false}},
        {"fill \"Track 1\" 201", {"fill", "Track 1", "201"}, {false, true, false}},
        {"answer \"\"", {"answer", ""}, {false, true}},
        {R"(read "A\"B\\C")", {"read", "A\"B\\C"}, {false, true}},
        // A backslash before anything but a quote or a backslash is kept as it is.
        {R"(fill Comments "a\nb\")", {}, {}, true},
        {R"(fill Comments "a\nb")", {"fill", "Comments", "a\\nb"}, {false, false, true}},
        {"read hex:0102 \"TRKN05201           \"", {"read", "hex:0102", "TRKN05201           "}, {false, false, true}},
        {"read \"open", {}, {}, true},
        {"read \"closed\"then", {}, {}, true},
        {"read mid\"dle", {}, {}, true},
        {"answer Yes # not a comment here", {"answer", "Yes", "#", "not", "a", "comment", "here"}, {}},
    };
    for (const TokenCase& c : cases) {
        std::vector<app::ScriptToken> tokens = {{"stale", false}};
        const platform::Status fault = app::TokenizeScriptLine(c.line, tokens);
        EXPECT_EQ(fault.IsInvalidArgument(), c.fault) << c.line;
        EXPECT_EQ(fault.ok(), !c.fault) << c.line;
        std::vector<std::string> words;
        std::vector<bool> quoted;
        for (const app::ScriptToken& t : tokens) {
            words.push_back(t.text);
            quoted.push_back(t.quoted);
        }
        EXPECT_EQ(words, c.words) << c.line;
        if (!c.quoted.empty()) {
            EXPECT_EQ(quoted, c.quoted) << c.line;
        }
    }
}

// GCC 12 at -O3 takes the strings of a braced table of nested aggregates for uninitialised (a known false
// positive of -Wmaybe-uninitialized); the table stays, the warning is silenced for this file.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

struct TagCase {
    app::ScriptToken word;
    std::vector<std::uint8_t> bytes;  // empty: refused
};

TEST(ReaderTagArgumentTest, SixBitTextsAndHexBytesBecomeTheReadersBytes) {
    std::vector<std::uint8_t> padded(20, 0);
    padded[0] = 'T' - 32;
    padded[1] = 'R' - 32;
    padded[2] = 'K' - 32;
    std::vector<std::uint8_t> full;
    const std::string twenty = " !\"#$%&'()*+,-./0_^]";
    for (char c : twenty) full.push_back(static_cast<std::uint8_t>(c - 32));
    std::vector<std::uint8_t> longest(255, 0x3F);

    const std::vector<TagCase> cases = {
        {{"TRK", true}, padded},
        {{twenty, true}, full},
        {{"hex:0a3F00ff", false}, {0x0A, 0x3F, 0x00, 0xFF}},
        {{[] {
              std::string word = "hex:";
              for (int i = 0; i < 255; ++i) word += "3F";
              return word;
          }(),
          false},
         longest},
        // A bare word that is not hex: is a six-bit text too; a quoted text is never read as hex.
        {{"SPOT", false},
         [] {
             std::vector<std::uint8_t> b(20, 0);
             b[0] = 'S' - 32, b[1] = 'P' - 32, b[2] = 'O' - 32, b[3] = 'T' - 32;
             return b;
         }()},
        {{"HEX:0102", true},
         [] {
             std::vector<std::uint8_t> b(20, 0);
             const std::string t = "HEX:0102";
             for (std::size_t i = 0; i < t.size(); ++i) b[i] = static_cast<std::uint8_t>(t[i] - 32);
             return b;
         }()},
        {{"hex:0102", true}, {}},  // in quotes it is a text, and a lower-case one
        {{"", true}, {}},
        {{std::string(21, 'A'), true}, {}},
        {{"lower case", true}, {}},
        {{"TAB\tHERE", true}, {}},
        {{"hex:", false}, {}},
        {{"hex:123", false}, {}},
        {{"hex:12G4", false}, {}},
        {{"hex:" + std::string(512, '0'), false}, {}},
    };
    for (const TagCase& c : cases) {
        std::vector<std::uint8_t> bytes = {99};
        const auto fault = app::ParseTagArgument(c.word, bytes);
        if (c.bytes.empty()) {
            EXPECT_TRUE(fault.IsInvalidArgument()) << c.word.text;
            EXPECT_TRUE(bytes.empty()) << c.word.text;
        } else {
            EXPECT_TRUE(fault.ok()) << c.word.text << ": " << fault.message();
            EXPECT_EQ(bytes, c.bytes) << c.word.text;
        }
    }
}

TEST(ReaderLocalTimeTest, OnlyRealCalendarTimesAreAccepted) {
    const auto leap = app::ParseLocalTime("2024-02-29 23:59:59");
    ASSERT_TRUE(leap);
    EXPECT_EQ(leap->year, 2024);
    EXPECT_EQ(leap->month, 2);
    EXPECT_EQ(leap->day, 29);
    EXPECT_EQ(leap->hour, 23);
    EXPECT_EQ(leap->second, 59);
    // The text carries no weekday, so the parser has to work it out from the date.
    EXPECT_EQ(leap->dayOfWeek, 4);  // a Thursday
    // Besides impossible dates, the layout is strict: two-digit months, one blank between date and
    // time, nothing after the seconds. A year below 1000 is refused even when written with four
    // digits.
    for (const char* bad : {"2025-02-29 10:00:00", "2025-13-01 10:00:00", "2025-04-31 10:00:00", "2025-03-21 24:00:00",
                            "2025-03-21 10:60:00", "2025-03-21 10:00:60", "2025-3-21 10:00:00", "2025-03-21T10:00:00",
                            "2025-03-21 10:00:00 ", "0999-01-01 00:00:00", "20x5-03-21 10:00:00", ""}) {
        EXPECT_FALSE(app::ParseLocalTime(bad)) << bad;
    }
}

TEST(ReaderScriptNumbersTest, NumbersOfAnyLengthParseWithoutThrowing) {
    const double inf = std::numeric_limits<double>::infinity();
    // Too large becomes infinity and too small becomes 0, neither a refusal: 1 followed by 309
    // zeros exceeds the largest double, about 1.8e308. Signs, exponents and the words inf and nan
    // are refused, so no result is negative or NaN.
    const std::vector<std::pair<std::string, std::optional<double>>> seconds = {
        {"12", 12.0},
        {"0.25", 0.25},
        {".5", 0.5},
        {"3.", 3.0},
        {"0000000000000000000000000000007", 7.0},
        {"1" + std::string(309, '0'), inf},
        {"1" + std::string(400, '0') + ".5", inf},
        {"0." + std::string(330, '0') + "1", 0.0},
        {"", std::nullopt},
        {".", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1e3", std::nullopt},
        {"1.2.3", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1 ", std::nullopt},
    };
    for (const auto& [text, expected] : seconds) {
        // Failure messages show 40 characters at most, since some inputs run to hundreds of
        // digits.
        EXPECT_EQ(app::ParseScriptSeconds(text), expected) << text.substr(0, 40);
    }

    // Unlike seconds, an integer out of range is refused, not saturated: 2147483647 passes and
    // 2147483648 does not. A minus sign is allowed, a plus sign is not.
    const std::vector<std::pair<std::string, std::optional<int>>> ints = {
        {"359", 359},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"9" + std::string(400, '9'), std::nullopt},
        {"", std::nullopt},
        {"+1", std::nullopt},
        {"12a", std::nullopt},
        {"1.0", std::nullopt},
    };
    for (const auto& [text, expected] : ints) EXPECT_EQ(app::ParseScriptInt(text), expected) << text.substr(0, 40);
}

TEST(ReaderCommandLineTest, OptionsAreCheckedBeforeTheProgramStarts) {
    app::CommandLine line;
    ASSERT_TRUE(
        app::ParseCommandLine({"--headless", "--data-dir=/tmp/x", "--script", "-", "--clock", "2025-03-21 09:05:03",
                               "--customer-code", "7", "--option", "YardsEnabled=1", "--option=TestReads=1"},
                              line)
            .ok());
    EXPECT_TRUE(line.headless);
    EXPECT_EQ(line.dataDir, "/tmp/x");
    EXPECT_EQ(line.script, "-");
    ASSERT_TRUE(line.clock);
    EXPECT_EQ(line.clock->minute, 5);
    EXPECT_EQ(line.options.CustomerCode, 7);
    EXPECT_EQ(line.options.YardsEnabled, 1);
    EXPECT_EQ(line.options.TestReads, 1);

    // The last --option for a switch wins; the edition's own values stay otherwise.
    ASSERT_TRUE(app::ParseCommandLine(
                    {"--headless", "--script", "s", "--option", "YardsEnabled=1", "--option", "YardsEnabled=0"}, line)
                    .ok());
    EXPECT_EQ(line.options.YardsEnabled, 0);
    EXPECT_EQ(line.options.CustomerCode, 1);
    EXPECT_TRUE(line.dataDir.empty());

    const std::vector<std::vector<std::string>> unusable = {
        {"--script", "s"},  // the window takes no script
        {"--scale", "0"},   // scales 1 to 8
        {"--scale", "9"},
        {"--clock", "2025-03-21 09:05:03"},  // the window runs on the machine's clock
        {"--headless", "--script", "s", "--scale", "2"},
        {"--send-control", "/tmp/sock"},  // no command
        {"--headless"},                   // no script
        {"--headless", "--script"},       // no value
        {"--headless", "--script", "s", "--clock", "tomorrow"},
        {"--headless", "--script", "s", "--customer-code", "16"},  // no such edition
        {"--headless", "--script", "s", "--customer-code", "1x"},
        {"--headless", "--script", "s", "--option", "NoSuchSwitch=1"},
        {"--headless", "--script", "s", "--option", "YardsEnabled=2"},
        {"--headless", "--script", "s", "--data-dir", ""},
        {"--headless", "--script", "s", "--control", "/tmp/sock"},
        {"--headless", "--script", "s", "--tags", "walk.txt"},  // a headless run's tags come from its script
        {"--tags", ""},
        {"--headless", "--script", "s", "extra"},
        {"--headless=1", "--script", "s"},
    };
    for (const auto& args : unusable) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_TRUE(app::ParseCommandLine(args, line).IsInvalidArgument()) << joined;
    }
    ASSERT_TRUE(app::ParseCommandLine(
                    {"--control", "/tmp/sock", "--scale", "3", "--customer-code", "4", "--tags=walk.txt"}, line)
                    .ok());
    EXPECT_FALSE(line.headless);
    EXPECT_EQ(line.tags, "walk.txt");
    EXPECT_EQ(line.control, "/tmp/sock");
    EXPECT_EQ(line.scale, 3);
    EXPECT_EQ(line.options.CustomerCode, 4);
    ASSERT_TRUE(app::ParseCommandLine({"--send-control", "/tmp/sock", "fill", "Track 1", "A1"}, line).ok());
    EXPECT_EQ(line.sendControl, "/tmp/sock");
    EXPECT_EQ(line.sendControlWords, (std::vector<std::string>{"fill", "Track 1", "A1"}));
    EXPECT_EQ(app::ControlLine(line.sendControlWords), "fill \"Track 1\" A1");
    EXPECT_EQ(app::ControlLine({"answer", "say \"hi\""}), "answer \"say \\\"hi\\\"\"");
    ASSERT_TRUE(app::ParseCommandLine({"--help"}, line).ok());
    EXPECT_TRUE(line.help);
}

}  // namespace
