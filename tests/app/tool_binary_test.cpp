// Runs the built aei-tool executable the way a script does.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/app/json_reader.h"
#include "tests/support/program_run.h"
#include "tests/tags/tag_test_support.h"

namespace {

const std::string kTool = AEI_BINARY_DIR "/app/aei-tool";

using testsupport::RunShell;
using testsupport::ShellQuote;
using testsupport::ShellRun;

TEST(ToolBinaryTest, EncodeThenDecodeThroughTheShell) {
    const ShellRun encoded = RunShell(ShellQuote(kTool) +
                                      " encode --format Railcar 'Equipment Initial=UP' "
                                      "'Car Number=12345' Side=Left Length=600 Axles=4");
    ASSERT_EQ(encoded.status, 0) << encoded.out;
    ASSERT_EQ(encoded.out.compare(0, 8, "sixbit: "), 0) << encoded.out;
    // The marker "sixbit: " is 8 characters long and the check above has proved it is there, so
    // the tag text starts at index 8. Its 20 characters are taken whole, since spaces in it are
    // tag data.
    const std::string sixBit = encoded.out.substr(8, 20);

    // The "--" keeps a tag text that begins with a dash from being read as an option, and the
    // quoting keeps its spaces from the shell.
    const ShellRun decoded = RunShell(ShellQuote(kTool) + " decode -- " + ShellQuote(sixBit));
    ASSERT_EQ(decoded.status, 0);
    ASSERT_FALSE(decoded.out.empty());
    ASSERT_EQ(decoded.out.back(), '\n');
    const auto json = jsontest::Parse(decoded.out.substr(0, decoded.out.size() - 1));
    ASSERT_TRUE(json) << decoded.out;
    EXPECT_EQ((*json)["format"].text, "Railcar");
    EXPECT_EQ((*json)["vehicleId"].text, "UP  12345");
    // Index 3 is the Length field, after Equipment Initial, Car Number and Side.
    EXPECT_EQ((*json)["fieldText"].items[3].text, "600");
}

TEST(ToolBinaryTest, AUsageErrorExitsWith2AndABatchWithBadLinesWith1) {
    const ShellRun bad = RunShell(ShellQuote(kTool) + " decode 'too long for six-bit text' 2>/dev/null");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(RunShell(ShellQuote(kTool) + " 2>/dev/null").status, 2);

    tagtest::TempFolder temp;
    const std::string input = (temp.Path() / "tags.txt").string();
    std::ofstream(input) << "TRK201 05           \r\nSPOTA01\nlower\n";
    const ShellRun batch = RunShell(ShellQuote(kTool) + " decode --batch < " + ShellQuote(input) + " 2>/dev/null");
    EXPECT_EQ(batch.status, 1);
    EXPECT_NE(batch.out.find("\"kind\":200"), std::string::npos) << batch.out;
    EXPECT_NE(batch.out.find("\"kind\":202"), std::string::npos) << batch.out;
    EXPECT_NE(batch.out.find("{\"line\":3,\"error\":"), std::string::npos) << batch.out;
}

TEST(ToolBinaryTest, RunningOutOfMemoryEndsWithAMessageAndStatus1) {
    if (testsupport::kSanitizedBuild) GTEST_SKIP() << "a sanitizer's allocator aborts instead of throwing";
    // Endless zero bytes are one batch line that grows until no memory is left.
    const ShellRun run =
        RunShell(testsupport::WithAddressSpaceLimit(ShellQuote(kTool) + " decode --batch < /dev/zero 2>&1", 512));
    EXPECT_EQ(run.status, 1) << run.out;
    // Standard error is merged into the output, so the exact comparison also shows that no partial
    // result was printed before the message.
    EXPECT_EQ(run.out, "aei-tool: out of memory\n");
}

}  // namespace
