#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the tool itself failed (out of memory)
inline constexpr int kExitBadInput = 2;

// The streams a command reads and writes; tests hand in string streams.
struct ToolIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// One command: its arguments are those after the command name. Returns the exit status.
using CommandFunction = int (*)(const std::vector<std::string>& args, ToolIo& io);

struct ToolCommand {
    const char* name;
    const char* usage;  // the lines printed by "aei-tool <command> --help" and in the general usage
    CommandFunction run;
};

// Every command of the tool, in the order the usage lists them.
std::span<const ToolCommand> ToolCommands();

// Runs the tool with its arguments (without the program name). Prints the usage for no arguments or
// "--help". Never throws; bad input gives a message on `err` and exit status 2.
int RunTool(std::vector<std::string> args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace tool
