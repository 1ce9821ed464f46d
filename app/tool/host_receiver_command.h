/*
 * Declares the host-receiver command and its help text, which also describes the event lines it
 * prints.
 */
#pragma once

#include <string>
#include <vector>

#include "app/tool/tool.h"

namespace tool {

inline constexpr char kHostReceiverUsage[] =
    "  host-receiver --listen ADDRESS:PORT --dir DIR\n"
    "      A reference host for the handhelds' host link: accepts the PORTABLE / file / FIN exchange from\n"
    "      any number of handhelds at once, stores each file in DIR (named after the reader identifier, the\n"
    "      unit serial and the time of arrival; nothing is overwritten) and answers ACK; a truncated\n"
    "      transfer is not stored and is answered NAK. A TIME request is answered with the UTC time.\n"
    "      Prints one JSON line per event: listening (with the port, useful with PORT 0), received (from,\n"
    "      reader, serial, file, bytes), refused, time. Runs until SIGINT or SIGTERM.";

// Blocks until a stop signal arrives, then returns kExitOk after the connection threads have
// ended. Those threads write their event lines to io.out, one at a time.
int RunHostReceiverCommand(const std::vector<std::string>& args, ToolIo& io);

}  // namespace tool
