/*
 * Holds the help text of the dump command and declares the function that runs it with the given
 * arguments and the tool's ToolIo.
 */
#pragma once

#include <string>
#include <vector>

#include "app/tool/tool.h"

namespace tool {

// The literals join into one string whose last line has no line end. Kinds, file names and exit
// status 2 are promises to the user, so change them together with the command.
inline constexpr char kDumpUsage[] =
    "  dump [--type KIND] [--show-passwords] FILE\n"
    "      Prints a data file of the handheld as one JSON object, record by record; records not in use are\n"
    "      left out and counted. The kind comes from the file name (option.ads, dorvikoption.ads,\n"
    "      railcar.ads, yardtrk.ads, yardstatus.ads, serialdata.ads, importsetup.ads, exportsetup.ads) or\n"
    "      from --type option, railcar, yardtrk, yardstatus, serialdata or setup (the exchange files).\n"
    "      Passwords show as \"***\" unless --show-passwords is given. A file that cannot be read as its\n"
    "      kind gives an \"error\" key and exit status 2; damage that leaves records to show gives\n"
    "      \"warnings\" (also on standard error).";

int RunDumpCommand(const std::vector<std::string>& args, ToolIo& io);

}  // namespace tool
