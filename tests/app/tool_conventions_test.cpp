// What every aei-tool command answers the same way: -h, --help, --version, "help COMMAND", and a usage
// error as one line that names the mistake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tool/tool.h"
#include "tests/support/tool_runner.h"

namespace {

using testsupport::RunTool;

const std::string kVersion = "aei-tool (Portable AEI Reader) 4.3J\n";

TEST(ToolConventionsTest, EveryCommandAnswersHelpAndVersionBeforeItLooksAtItsArguments) {
    for (const tool::ToolCommand& command : tool::ToolCommands()) {
        SCOPED_TRACE(command.name);
        const std::string help = "Usage: aei-tool\n" + std::string(command.usage) + "\n";
        // Other arguments, even wrong ones, do not stop the help: a technician adds --help to a failing line.
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{command.name, "-h"},
                                                   {command.name, "--help"},
                                                   {"help", command.name},
                                                   {command.name, "--bogus", "x", "--help"}}) {
            const testsupport::ToolRun run = RunTool(args);
            EXPECT_EQ(run.status, 0) << args.back();
            EXPECT_EQ(run.out.substr(0, help.size()), help) << args.back();
            EXPECT_EQ(run.err, "");
        }
        const testsupport::ToolRun version = RunTool({command.name, "--version"});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, kVersion);

        const testsupport::ToolRun mistake = RunTool({command.name, "--bogus"});
        EXPECT_EQ(mistake.status, 2);
        EXPECT_EQ(mistake.out, "");
        EXPECT_EQ(mistake.err, "aei-tool " + std::string(command.name) +
                                   ": unknown option \"--bogus\"; try \"aei-tool " + command.name + " --help\"\n");
    }
}

TEST(ToolConventionsTest, TheToolItselfAnswersHelpAndVersion) {
    for (const char* asked : {"-h", "--help", "help"}) {
        const testsupport::ToolRun run = RunTool({asked});
        EXPECT_EQ(run.status, 0) << asked;
        EXPECT_EQ(run.out.rfind("Usage: aei-tool <command>", 0), 0u) << run.out;
        for (const tool::ToolCommand& command : tool::ToolCommands()) {
            EXPECT_NE(run.out.find(command.usage), std::string::npos) << command.name;
        }
    }
    EXPECT_EQ(RunTool({"--version"}).out, kVersion);
    // The setup command's help lists the fields it can set.
    EXPECT_NE(RunTool({"help", "setup"}).out.find("hostSetup.serverPort"), std::string::npos);
    // After "--" a "--help" is data, not a request for help.
    const testsupport::ToolRun data = RunTool({"decode", "--", "--HELP"});
    EXPECT_EQ(data.status, 0) << data.err;
    EXPECT_NE(data.out.find("\"fieldText\""), std::string::npos);
}

TEST(ToolConventionsTest, AMistakeIsOneLineThatNamesItAndPointsToTheHelp) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{}, "aei-tool: no command given; try \"aei-tool --help\"\n"},
        {{"frobnicate"}, "aei-tool: unknown command \"frobnicate\"; try \"aei-tool --help\"\n"},
        {{"help", "frobnicate"}, "aei-tool: unknown command \"frobnicate\"; try \"aei-tool --help\"\n"},
        {{"help", "decode", "encode"}, "aei-tool: help takes one command; try \"aei-tool --help\"\n"},
        {{"encode", "--format", "Boxcar"},
         "aei-tool encode: unknown format \"Boxcar\" under customer code 1 (formats: "},
        {{"dump"}, "aei-tool dump: give exactly one FILE; try \"aei-tool dump --help\"\n"},
    };
    for (const Case& c : cases) {
        const testsupport::ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.status, 2) << c.err;
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
}

}  // namespace
