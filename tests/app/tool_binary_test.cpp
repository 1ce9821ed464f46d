// Runs the built aei-tool executable the way a script does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/app/json_reader.h"
#include "tests/tags/tag_test_support.h"

namespace {

const std::string kTool = AEI_BINARY_DIR "/app/aei-tool";

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct Result {
    int status = -1;
    std::string out;
};

Result Shell(const std::string& command) {
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(ToolBinaryTest, EncodeThenDecodeThroughTheShell) {
    const Result encoded = Shell(ShellQuote(kTool) +
                                 " encode --format Railcar 'Equipment Initial=UP' "
                                 "'Car Number=12345' Side=Left Length=600 Axles=4");
    ASSERT_EQ(encoded.status, 0) << encoded.out;
    ASSERT_EQ(encoded.out.compare(0, 8, "sixbit: "), 0) << encoded.out;
    const std::string sixBit = encoded.out.substr(8, 20);

    const Result decoded = Shell(ShellQuote(kTool) + " decode -- " + ShellQuote(sixBit));
    ASSERT_EQ(decoded.status, 0);
    ASSERT_FALSE(decoded.out.empty());
    ASSERT_EQ(decoded.out.back(), '\n');
    const auto json = jsontest::Parse(decoded.out.substr(0, decoded.out.size() - 1));
    ASSERT_TRUE(json) << decoded.out;
    EXPECT_EQ((*json)["format"].text, "Railcar");
    EXPECT_EQ((*json)["vehicleId"].text, "UP  12345");
    EXPECT_EQ((*json)["fieldText"].items[3].text, "600");
}

TEST(ToolBinaryTest, BadInputExitsWith2AndABatchReadsStandardInput) {
    const Result bad = Shell(ShellQuote(kTool) + " decode 'too long for six-bit text' 2>/dev/null");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(Shell(ShellQuote(kTool) + " 2>/dev/null").status, 2);

    tagtest::TempFolder temp;
    const std::string input = (temp.Path() / "tags.txt").string();
    std::ofstream(input) << "TRK201 05           \r\nSPOTA01\nlower\n";
    const Result batch = Shell(ShellQuote(kTool) + " decode --batch < " + ShellQuote(input) + " 2>/dev/null");
    EXPECT_EQ(batch.status, 2);
    EXPECT_NE(batch.out.find("\"kind\":200"), std::string::npos) << batch.out;
    EXPECT_NE(batch.out.find("\"kind\":202"), std::string::npos) << batch.out;
    EXPECT_NE(batch.out.find("{\"line\":3,\"error\":"), std::string::npos) << batch.out;
}

}  // namespace
