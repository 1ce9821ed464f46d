/*
 * Runs the tool's encode command and checks its exit status, standard output and standard error.
 * The bits it prints are compared with a reference tag built from bit positions, and are also
 * passed back through the decode command, so an error shared by encoder and decoder still shows in
 * the first comparison. A small helper takes the payload out of a labelled output line, and that
 * payload becomes the argument of the decode run. Requests that must be refused are held in a
 * table and run one after another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/json_reader.h"
#include "tests/support/tool_runner.h"
#include "tests/tags/tag_test_support.h"

namespace {

using jsontest::Parse;
using tagtest::InitialValue;
using tagtest::ReferenceTag;
using testsupport::Lines;
using testsupport::RunTool;

// Gives an empty string when the label is missing, so a changed label shows up as a failed
// comparison. A line shorter than the prefix compares unequal and ends the same way.
std::string After(const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : std::string();
}

TEST(ToolEncodeTest, PrintsTheSixBitTextAndTheReaderBytes) {
    const auto run = RunTool({"encode", "--format", "Locomotive", "Equipment Initial=BNSF", "Locomotive Number=4721",
                              "Side=Right", "Length=220", "Axles=6", "Bearing Code=2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    const std::string sixBit = After(lines[0], "sixbit: ");
    const std::string hex = After(lines[1], "hex: ");

    ReferenceTag expected;
    // The arguments are start bit, width and value: 19 bits from bit 7 end where the number begins
    // at bit 26. The axle count is stored as one less than given, so 6 goes in as 5.
    expected.Set(0, 5, 5)
        .Set(7, 19, InitialValue("BNSF", 4))
        .Set(26, 20, 4721)
        .Set(46, 1, 1)
        .Set(47, 9, 220)
        .Set(56, 5, 5)
        .Set(65, 3, 2)
        .Set(118, 6, 51);
    EXPECT_EQ(sixBit, expected.SixBitText());
    // Forty hex digits are 20 bytes. The check is fatal because the same string is the input of
    // the decode run below.
    ASSERT_EQ(hex.size(), 40u);

    // Both forms decode to the locomotive.
    const auto fromText = RunTool({"decode", sixBit});
    // The hex form needs the encoding option, while the six-bit text is decoded without one.
    // Comparing the two whole outputs first lets the field checks below look at just one of them.
    const auto fromBytes = RunTool({"decode", "--encoding", "4", hex});
    EXPECT_EQ(fromText.out, fromBytes.out);
    const auto json = Parse(Lines(fromText.out).at(0));
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["format"].text, "Locomotive");
    EXPECT_EQ((*json)["vehicleId"].text, "BNSF4721");
    EXPECT_EQ((*json)["rail"].text, "RAIL,\"51\",\"1\",\"5\",\"BNSF\",\"4721\",\"Right\",\"220\",\"6\",\"2\"");
}

TEST(ToolEncodeTest, SiteFormatsFramesAndValuesWithEqualSigns) {
    // The customer code goes to both runs. The fields are given as Tag ID and then Guideway but
    // come back in the layout's order, with Guideway at index 1 and Tag ID at index 2.
    const auto ttc = RunTool({"encode", "--customer-code", "7", "--format", "TTC", "Tag ID=100", "Guideway=5"});
    ASSERT_EQ(ttc.status, 0) << ttc.err;
    const auto decodedTtc =
        Parse(Lines(RunTool({"decode", "--customer-code", "7", After(Lines(ttc.out)[0], "sixbit: ")}).out).at(0));
    ASSERT_TRUE(decodedTtc);
    EXPECT_EQ((*decodedTtc)["kind"].number, 203);
    EXPECT_EQ((*decodedTtc)["fieldText"].items[1].text, "5");
    EXPECT_EQ((*decodedTtc)["fieldText"].items[2].text, "100");

    // The option and its value may be joined by an equal sign, and the space in the format name is
    // kept because it is all one argument. Frame is written like a field but comes back as the
    // frame number.
    const auto frame2 = RunTool({"encode", "--format=Locomotive Dynamic", "Frame=2", "Low Battery=1"});
    ASSERT_EQ(frame2.status, 0) << frame2.err;
    const auto decodedFrame = Parse(Lines(RunTool({"decode", After(Lines(frame2.out)[0], "sixbit: ")}).out).at(0));
    ASSERT_TRUE(decodedFrame);
    EXPECT_EQ((*decodedFrame)["frameNumber"].number, 2);
    EXPECT_EQ((*decodedFrame)["fieldText"].items[13].text, "1");

    // The argument is split at its first equal sign, so the value is "A=B" with its own sign kept.
    // Three characters and 17 spaces fill the text to 20.
    const auto ascii = RunTool({"encode", "--format", "ASCII", "Characters 1 to 10=A=B"});
    ASSERT_EQ(ascii.status, 0) << ascii.err;
    EXPECT_EQ(After(Lines(ascii.out)[0], "sixbit: "), "A=B" + std::string(17, ' '));
}

TEST(ToolEncodeTest, BadRequestsAreRefusedWithExitStatus2) {
    struct Case {
        std::vector<std::string> args;
        const char* inMessage;
    };
    // TTC is refused here with the list of formats, although the same name works above once
    // customer code 7 is given. Axles=33 is one past the largest accepted count.
    const Case cases[] = {
        {{"encode", "Axles=4"}, "--format NAME is required"},
        {{"encode", "--format", "Boxcar"}, "unknown format \"Boxcar\""},
        {{"encode", "--format", "TTC"}, "formats: Railcar, Locomotive, ASCII"},
        {{"encode", "--format", "Railcar", "Axles"}, "\"Axles\" is not FIELD=VALUE"},
        {{"encode", "--format", "Railcar", "=4"}, "is not FIELD=VALUE"},
        {{"encode", "--format", "Railcar", "Colour=red"}, "#0 \"Equipment Initial\", #1 \"Car Number\""},
        {{"encode", "--format", "Railcar", "Axles=33"}, "outside 1 to 32"},
        {{"encode", "--format", "Railcar", "--customer-code", "abc"}, "bad customer code"},
        {{"encode", "--format"}, "needs a value"},
        {{"encode", "--format", "Railcar", "--verbose"}, "unknown option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inMessage);
        const auto run = RunTool(c.args);
        EXPECT_EQ(run.status, 2);
        // Nothing may reach standard output on a refusal, so a caller that reads it cannot take a
        // partial result for a tag.
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.inMessage), std::string::npos) << run.err;
    }
}

}  // namespace
