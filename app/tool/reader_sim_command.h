/*
 * Declares the reader-sim command and its help text.
 */
#pragma once

#include <string>
#include <vector>

#include "app/tool/tool.h"

namespace tool {

// The order of output told here is relied on by callers: the device path is the first line, and
// the commands follow after the stop.
inline constexpr char kReaderSimUsage[] =
    "  reader-sim [--pty | --port PATH] [--tags FILE] [--silent] [--error-after N]\n"
    "      Plays a vehicle-mounted AEI reader on a serial line: on a new pseudo-terminal (the default; its\n"
    "      path is printed as the first line, for the handheld's com2_device setting) or on the serial\n"
    "      device PATH at 9600 baud. It answers the reader's command set (model, version and serial number,\n"
    "      clock and frequency commands) and answers polls with the tag lines of FILE, one per poll, then\n"
    "      \"#Done\" (a line of 20 six-bit characters is sent as a full tag report). --silent answers\n"
    "      nothing; --error-after N answers \"#Error\" from the command after the Nth on. Runs until it is\n"
    "      interrupted (SIGINT or SIGTERM) and then prints the commands it received.";

// Returns kExitOk after SIGINT or SIGTERM, with the previous signal handlers put back. A bad
// option or a device that cannot be opened ends it before the path is printed.
int RunReaderSimCommand(const std::vector<std::string>& args, ToolIo& io);

}  // namespace tool
