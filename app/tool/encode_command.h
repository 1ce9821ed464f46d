/*
 * Declares the encode command and the help text that describes its arguments and its two output
 * lines.
 */
#pragma once

#include <string>
#include <vector>

#include "app/tool/tool.h"

namespace tool {

inline constexpr char kEncodeUsage[] =
    "  encode --format NAME [--customer-code N] FIELD=VALUE ...\n"
    "      Builds the tag of a format (by its name, e.g. Railcar) from field values and prints two lines:\n"
    "      \"sixbit: \" and the 20-character six-bit text, \"hex: \" and the 20 data bytes as 40 hex digits.\n"
    "      Values: initials as letters (\"UP\"), numbers, Left/Right for sides, text for text fields, a\n"
    "      fuel reading in gallons that a raw value gives exactly; a split field's whole value once, under\n"
    "      its name. Frame=1|2 selects the frame of a two-frame format; #N=VALUE sets field N where a name\n"
    "      is used by several fields. Fields not given are 0.";

// Returns kExitOk once both lines are written to io.out. A refused argument, format or value is
// reported through FailCommand, and then neither line is printed.
int RunEncodeCommand(const std::vector<std::string>& args, ToolIo& io);

}  // namespace tool
