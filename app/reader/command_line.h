#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/records/options_record.h"
#include "platform/clock.h"
#include "platform/status.h"

namespace app {

inline constexpr int kExitDone = 0;
// A failure at run time: a script or data folder that cannot be read or made, no display, no memory.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitNoMemory = kExitFailure;
inline constexpr int kExitUnusable = 2;  // an unusable command line

inline constexpr char kReaderUsage[] =
    "Usage: aei-reader [--data-dir DIR] [--scale N] [--control SOCKET] [--tags FILE] [--customer-code N]\n"
    "                  [--option NAME=VALUE]...\n"
    "       aei-reader --headless [--data-dir DIR] --script FILE|- [--clock \"YYYY-MM-DD HH:MM:SS\"]\n"
    "                  [--customer-code N] [--option NAME=VALUE]...\n"
    "       aei-reader --send-control SOCKET COMMAND...\n"
    "Runs the Portable AEI Reader: its window, or without it, driven by a script of commands (AUTOMATION.md).\n"
    "       aei-reader -h | --help | --version\n"
    "  --data-dir DIR         the data folder (default: $XDG_DATA_HOME/portable-aei-reader); created at start\n"
    "                         when missing, inside a folder that exists\n"
    "  --scale N              the window's drawing scale (default: the largest that fits the screen)\n"
    "  --control SOCKET       the window listens on this local socket for the script commands, one per line,\n"
    "                         and answers each with one JSON line\n"
    "  --tags FILE            the tags in the window's simulated reader's field: each trigger pull reads the\n"
    "                         next line's tags (TAGs as the read command takes them)\n"
    "  --send-control SOCKET COMMAND...  sends one command to a running window and prints its answer\n"
    "  --headless             no window: message boxes and dialogs are answered from the script\n"
    "  --script FILE          the script to run; - reads it from standard input\n"
    "  --clock TIME           the program's local clock at start (default: the time now); a headless run\n"
    "                         keeps its own clock, so wait commands take no real time\n"
    "  --customer-code N      the edition (default 1)\n"
    "  --option NAME=VALUE    one switch of the options record, e.g. YardsEnabled=1 (may be repeated)\n"
    "In the window the space bar (or F13/F15) pulls the reader's trigger and Enter scans a barcode.\n"
    "A headless run writes its transcript (one JSON object per line) to standard output.\n"
    "Exit status: 0 when the run ended normally, 1 for a failure at run time (a script that cannot be read, a\n"
    "data folder that cannot be made, no display, no memory), 2 for an unusable command line.\n";

// What the command line asks for. The options record is already built from the customer code and the
// --option switches (checked while parsing), so a run never starts with a switch it cannot honour.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string dataDir;  // empty: the default data folder
    std::string script;   // a file, or "-" for standard input
    std::optional<platform::LocalTime> clock;
    int scale = 0;                              // the window's drawing scale; 0 = the largest that fits the screen
    std::string control;                        // the window's control socket, empty for none
    std::string tags;                           // --tags: the file of the tags in the simulated reader's field
    std::string sendControl;                    // --send-control: the socket of a running window
    std::vector<std::string> sendControlWords;  // the command sent to it
    core::OptionsRecord options{};
};

// Reads the arguments (without the program name). Both "--name VALUE" and "--name=VALUE" are accepted.
// An unusable command line is an InvalidArgument with the fault to print. A --data-dir whose parent folder
// does not exist is refused: only the last level of a given folder is created, so that a mistyped path is
// not silently made into a new, empty device.
platform::Status ParseCommandLine(const std::vector<std::string>& args, CommandLine& commandLine);

// The one line "aei-reader --version" prints.
std::string ReaderVersionLine();

// The one line printed for an unusable command line.
std::string UsageErrorLine(const std::string& fault);

}  // namespace app
