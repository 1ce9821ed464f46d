#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/records/options_record.h"
#include "platform/clock.h"

namespace app {

inline constexpr int kExitDone = 0;
inline constexpr int kExitNoMemory = 1;  // the program ran out of memory
inline constexpr int kExitUnusable = 2;  // an unusable command line or script file

inline constexpr char kReaderUsage[] =
    "Usage: aei-reader --headless [--data-dir DIR] --script FILE|- [--clock \"YYYY-MM-DD HH:MM:SS\"]\n"
    "                  [--customer-code N] [--option NAME=VALUE]...\n"
    "Runs the Portable AEI Reader without its window, driven by a script of commands (see AUTOMATION.md).\n"
    "  --headless             no window: message boxes and dialogs are answered from the script\n"
    "  --data-dir DIR         the data folder (default: $XDG_DATA_HOME/portable-aei-reader); created at start\n"
    "  --script FILE          the script to run; - reads it from standard input\n"
    "  --clock TIME           the program's local clock at start (default: the time now); a headless run\n"
    "                         keeps its own clock, so wait commands take no real time\n"
    "  --customer-code N      the edition (default 1)\n"
    "  --option NAME=VALUE    one switch of the options record, e.g. YardsEnabled=1 (may be repeated)\n"
    "The transcript (one JSON object per line) goes to standard output.\n"
    "Exit status: 0 when the script ran to its end, 1 when the program ran out of memory, 2 for an unusable\n"
    "command line or script file.\n";

// What the command line asks for. The options record is already built from the customer code and the
// --option switches (checked while parsing), so a run never starts with a switch it cannot honour.
struct CommandLine {
    bool help = false;
    bool headless = false;
    std::string dataDir;  // empty: the default data folder
    std::string script;   // a file, or "-" for standard input
    std::optional<platform::LocalTime> clock;
    core::OptionsRecord options{};
};

// Reads the arguments (without the program name). Both "--name VALUE" and "--name=VALUE" are accepted.
// Returns the fault to print for an unusable command line, or nothing.
std::optional<std::string> ParseCommandLine(const std::vector<std::string>& args, CommandLine& commandLine);

}  // namespace app
