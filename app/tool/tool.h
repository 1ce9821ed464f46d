#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace tool {

inline constexpr int kExitOk = 0;
// A failure at run time: a file that cannot be read or written, damaged data, a port in use, no memory.
inline constexpr int kExitFailure = 1;
// A usage error: the command line itself is wrong (an unknown option, a missing or unfit value).
inline constexpr int kExitUsage = 2;
inline constexpr int kExitBadInput = kExitUsage;

// The streams a command reads and writes; tests hand in string streams.
struct ToolIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// One command: its arguments are those after the command name. Returns the exit status.
using CommandFunction = int (*)(const std::vector<std::string>& args, ToolIo& io);
// What a command's help shows after its usage lines (nullptr for nothing more).
using HelpAppendix = void (*)(std::ostream& out);

struct ToolCommand {
    const char* name;
    const char* usage;  // the lines printed by "aei-tool <command> --help" and in the general usage
    CommandFunction run;
    HelpAppendix moreHelp = nullptr;
};

// Every command of the tool, in the order the usage lists them.
std::span<const ToolCommand> ToolCommands();

// The line "aei-tool --version" prints.
std::string VersionLine();

// Runs the tool with its arguments (without the program name). "-h", "--help" and "--version" are answered
// for the tool and for every command ("aei-tool help COMMAND" too), before the command sees its arguments.
// Never throws; a usage error gives one line on `err` and exit status 2, a failure at run time status 1.
int RunTool(std::vector<std::string> args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace tool
