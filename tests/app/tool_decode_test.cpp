#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/json_reader.h"
#include "tests/support/tool_runner.h"
#include "tests/tags/tag_test_support.h"

namespace {

using jsontest::Parse;
using jsontest::Texts;
using tagtest::InitialValue;
using tagtest::ReferenceTag;
using testsupport::Lines;
using testsupport::RunTool;

ReferenceTag RailcarTag() { return tagtest::ReferenceRailcar(); }

// Writes two lower-case digits per byte, high half first, so 0x9c becomes "9c". A count below 20
// imitates a reader that delivered only part of a tag: 10 gives 20 digits. There is no range
// check, so count must not exceed the number of bytes in the tag.
std::string HexBytes(const ReferenceTag& tag, std::size_t count = 20) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    const auto bytes = tag.Bytes();
    for (std::size_t i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failure the
// caller gets an empty value and goes on, so a caller that indexes into arrays should check their
// size first.
jsontest::Value OneObject(const testsupport::ToolRun& run) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto lines = Lines(run.out);
    EXPECT_EQ(lines.size(), 1u) << run.out;
    const auto value = Parse(lines.empty() ? "" : lines[0]);
    EXPECT_TRUE(value && value->type == jsontest::Value::Type::Object) << run.out;
    return value.value_or(jsontest::Value{});
}

TEST(ToolDecodeTest, ARailcarIsOneJsonObjectWithItsFieldsAndRailLine) {
    const ReferenceTag tag = RailcarTag();
    const jsontest::Value json = OneObject(RunTool({"decode", tag.SixBitText()}));
    ASSERT_TRUE(json.Has("kind"));
    EXPECT_EQ(json.order, (std::vector<std::string>{"schema", "kind", "kindName", "valid", "frameNumber", "formatCode",
                                                    "equipmentGroup", "format", "vehicleId", "fieldCount", "fieldNames",
                                                    "fieldText", "fields", "rail"}));
    EXPECT_EQ(json["schema"].number, 1);
    EXPECT_EQ(json["kind"].number, 0);
    EXPECT_EQ(json["kindName"].text, "vehicle");
    EXPECT_TRUE(json["valid"].boolean);
    EXPECT_EQ(json["frameNumber"].number, 1);
    EXPECT_EQ(json["formatCode"].number, 51);
    EXPECT_EQ(json["equipmentGroup"].number, 19);
    EXPECT_EQ(json["format"].text, "Railcar");
    EXPECT_EQ(json["vehicleId"].text, "UP  12345");
    EXPECT_EQ(json["fieldCount"].number, 8);
    EXPECT_EQ(Texts(json["fieldNames"]),
              (std::vector<std::string>{"Equipment Initial", "Car Number", "Side", "Length", "Length", "Axles",
                                        "Bearing Code", "Platform Code"}));
    std::vector<std::string> texts = {"UP  ", "12345", "Right", "600", "", "4", "1", "2"};
    texts.resize(20);
    EXPECT_EQ(Texts(json["fieldText"]), texts);
    // The named fields by name, trailing blanks dropped; the second field of a shared name gets its number.
    const jsontest::Value& fields = json["fields"];
    EXPECT_EQ(fields.order, (std::vector<std::string>{"Equipment Initial", "Car Number", "Side", "Length", "Length #4",
                                                      "Axles", "Bearing Code", "Platform Code"}));
    EXPECT_EQ(fields["Equipment Initial"].text, "UP");
    EXPECT_EQ(fields["Length"].text, "600");
    EXPECT_EQ(fields["Length #4"].text, "");
    EXPECT_EQ(fields["Platform Code"].text, "2");
    EXPECT_EQ(json["rail"].text, "RAIL,\"51\",\"1\",\"19\",\"UP  \",\"12345\",\"Right\",\"600\",\"4\",\"1\",\"2\"");

    // The same tag as reader bytes and as hex text gives the same object.
    const auto bytes = RunTool({"decode", "--encoding", "4", HexBytes(tag)});
    const auto hexText = RunTool({"decode", "--encoding=3", tag.HexText()});
    EXPECT_EQ(bytes.out, RunTool({"decode", tag.SixBitText()}).out);
    EXPECT_EQ(hexText.out, bytes.out);
}

TEST(ToolDecodeTest, TrackSpotAndTransponderTagsHaveNoFormatAndNoRailLine) {
    struct Case {
        std::vector<std::string> args;
        int kind;
        const char* kindName;
        const char* firstText;
    };
    const Case cases[] = {
        {{"decode", "TRK201 05           "}, 200, "track", "TRK201 05 "},
        {{"decode", "SPOTA01"}, 202, "spot", "SPOTA01   "},
        {{"decode", "--customer-code", "7", "TRK201 05"}, 203, "transponder", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const jsontest::Value json = OneObject(RunTool(c.args));
        EXPECT_EQ(json["kind"].number, c.kind);
        EXPECT_EQ(json["kindName"].text, c.kindName);
        EXPECT_TRUE(json["format"].IsNull());
        EXPECT_TRUE(json["rail"].IsNull());
        EXPECT_TRUE(json["vehicleId"].IsNull());
        ASSERT_EQ(json["fieldText"].items.size(), 20u);
        EXPECT_EQ(json["fieldText"].items[0].text, c.firstText);
    }
    const jsontest::Value ttc = OneObject(RunTool({"decode", "--customer-code", "7", "TRK201 05"}));
    EXPECT_EQ(ttc["equipmentGroup"].number, 99);
    EXPECT_EQ(ttc["fieldNames"].items.size(), 10u);
    EXPECT_EQ(ttc["fieldNames"].items[0].text, "Transponder Type");
    EXPECT_EQ(ttc["fields"]["Transponder Type"].text, "3");
    EXPECT_EQ(OneObject(RunTool({"decode", "SPOTA01"}))["fields"]["Characters 1 to 10"].text, "SPOTA01");
}

TEST(ToolDecodeTest, ShortTextIsPaddedAndShortReaderBytesStayShort) {
    // SPOTA01 has 7 characters, so 13 spaces fill it up to the 20 of a whole tag.
    EXPECT_EQ(RunTool({"decode", "SPOTA01"}).out, RunTool({"decode", "SPOTA01             "}).out);

    // Ten bytes are half a tag. They are not filled up: the result falls back to ASCII, and the
    // numbers that cannot be had from it are -1.
    const jsontest::Value shortRead = OneObject(RunTool({"decode", "--encoding", "4", HexBytes(RailcarTag(), 10)}));
    EXPECT_EQ(shortRead["kind"].number, 2);
    EXPECT_EQ(shortRead["frameNumber"].number, -1);
    EXPECT_EQ(shortRead["equipmentGroup"].number, -1);
    EXPECT_EQ(shortRead["format"].text, "ASCII");
}

TEST(ToolDecodeTest, QuotesAndBackslashesOfSixBitTextComeBackThroughJson) {
    const std::string text = "\"\\ABC\"\\   X\"\\Y  [] _";
    // Guards the count through the escapes: without them the text is two halves of ten characters,
    // which the next check joins again.
    ASSERT_EQ(text.size(), 20u);
    const jsontest::Value json = OneObject(RunTool({"decode", "--", text}));
    EXPECT_EQ(json["fieldText"].items[0].text + json["fieldText"].items[1].text, text);
    // A text that begins like an option is given after "--".
    EXPECT_EQ(OneObject(RunTool({"decode", "--", "--AB"}))["fieldText"].items[0].text, "--AB      ");
}

TEST(ToolDecodeTest, BadInputIsAClearMessageAndExitStatus2) {
    struct Case {
        std::vector<std::string> args;
        const char* inMessage;
    };
    const std::string tooManyBytes(306, '0');
    const Case cases[] = {
        {{"decode"}, "no tag data"},
        {{"decode", "ABCDEFGHIJKLMNOPQRSTU"}, "at most 20"},
        {{"decode", "UPrr"}, "'r' at position 3"},
        {{"decode", ""}, "no tag data"},
        {{"decode", "--encoding", "3", "ABC"}, "exactly 32"},
        {{"decode", "--encoding", "3", "X0123456789ABCDE-0123456789ABCDG"}, "'G' at position 32"},
        {{"decode", "--encoding", "3", "X0123456789ABCDE\t0123456789ABCDE"}, "byte 0x09 at position 17"},
        {{"decode", "--encoding", "4", "ABC"}, "two digits per byte"},
        {{"decode", "--encoding", "4", "0Z"}, "'Z' at position 2"},
        {{"decode", "--encoding", "4", tooManyBytes}, "at most 152"},
        {{"decode", "--encoding", "5", "A"}, "bad encoding"},
        {{"decode", "--encoding", "", "A"}, "bad encoding"},
        {{"decode", "--customer-code", "x", "A"}, "bad customer code"},
        {{"decode", "--customer-code", "-1", "A"}, "bad customer code"},
        {{"decode", "--customer-code"}, "needs a value"},
        {{"decode", "--frobnicate", "A"}, "unknown option \"--frobnicate\""},
        {{"decode", "--batch=1"}, "takes no value"},
        {{"decode", "--encoding", "0", "--encoding", "4", "A"}, "given twice"},
        {{"decode", "A", "B"}, "one tag at a time"},
        {{"decode", "--batch", "A"}, "standard input"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{}, "no command given"},
        {{"help", "frobnicate"}, "unknown command \"frobnicate\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inMessage);
        const auto run = RunTool(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.inMessage), std::string::npos) << run.err;
        // One line that names the mistake and points to the help, not the whole usage.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        const std::string help = !c.args.empty() && c.args[0] == "decode" ? "decode --help" : "--help";
        EXPECT_NE(run.err.find("; try \"aei-tool " + help + "\""), std::string::npos) << run.err;
    }
}

TEST(ToolDecodeTest, HelpGoesToStandardOutput) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"decode", "--help"}}) {
        const auto run = RunTool(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find("decode --batch"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
    EXPECT_NE(RunTool({"--help"}).out.find("encode --format NAME"), std::string::npos);
}

TEST(ToolDecodeTest, ABatchGoesOnPastBadLines) {
    const std::string input =
        RailcarTag().SixBitText() + "\n" + "TRK201 05           \r\n" + "bad\n" + "\n" + "SPOTA01\n";
    const auto run = RunTool({"decode", "--batch"}, input);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("2 of 5 lines"), std::string::npos) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    std::vector<jsontest::Value> objects;
    for (const std::string& line : lines) {
        const auto value = Parse(line);
        ASSERT_TRUE(value) << line;
        objects.push_back(*value);
    }
    EXPECT_EQ(objects[0]["kind"].number, 0);
    EXPECT_EQ(objects[1]["kind"].number, 200);  // the CR of a CRLF line end is not data
    EXPECT_EQ(objects[1]["fieldText"].items[1].text, "          ");
    EXPECT_EQ(objects[2]["line"].number, 3);
    EXPECT_NE(objects[2]["error"].text.find("'b'"), std::string::npos);
    EXPECT_EQ(objects[3]["line"].number, 4);
    EXPECT_TRUE(objects[3].Has("error"));
    EXPECT_EQ(objects[4]["kind"].number, 202);

    const auto good = RunTool({"decode", "--batch", "--customer-code", "7"}, "TRK201 05\nSPOTA01\n");
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.err, "");
    EXPECT_EQ(Lines(good.out).size(), 2u);
}

TEST(ToolDecodeTest, ABatchOfThousandsOfTagsDecodesEachAsASingleDecodeWould) {
    std::vector<std::string> tags;
    for (int i = 0; i < 5000; ++i) {
        ReferenceTag tag = RailcarTag();
        // The values differ for every tag and reach 4999 * 37 = 184963, which fits in 18 bits.
        tag.Set(26, 20, static_cast<std::uint64_t>(i * 37));
        tag.Set(0, 5, static_cast<std::uint64_t>(i % 3 == 0 ? 19 : i % 3 == 1 ? 5 : 14));
        // Every tenth line is a short track text such as "TRK9" instead of the railcar, so the
        // batch mixes kinds and unpadded lines.
        tags.push_back(i % 10 == 9 ? "TRK" + std::to_string(i) : tag.SixBitText());
    }
    std::string input;
    for (const std::string& tag : tags) input += tag + "\n";
    const auto run = RunTool({"decode", "--batch"}, input);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), tags.size());
    // A single decode is a separate run, so only five are compared. 0, 1 and 2 carry the values
    // 19, 5 and 14 set above, while 9 and 4999 are track texts, the latter also being the last
    // line. The line end that Lines removed is put back for the comparison.
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{9}, std::size_t{4999}}) {
        EXPECT_EQ(lines[i] + "\n", RunTool({"decode", "--", tags[i]}).out) << i;
    }
    for (const std::string& line : lines) ASSERT_TRUE(Parse(line)) << line;
}

}  // namespace
