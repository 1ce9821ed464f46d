#pragma once

#include <string>
#include <vector>

#include "app/tool/tool.h"

namespace tool {

inline constexpr char kDumpUsage[] =
    "  dump [--type KIND] [--show-passwords] FILE\n"
    "      Prints a data file of the handheld as one JSON object, record by record; records not in use are\n"
    "      left out and counted. The kind comes from the file name (option.ads, dorvikoption.ads,\n"
    "      railcar.ads, yardtrk.ads, yardstatus.ads, serialdata.ads, importsetup.ads, exportsetup.ads,\n"
    "      outqueue.ads: the output queue and the message history) or from --type option, railcar,\n"
    "      yardtrk, yardstatus, serialdata, setup (the exchange files) or outqueue. docs/JSON.md\n"
    "      describes the objects.\n"
    "      Passwords show as \"***\" unless --show-passwords is given. A file that cannot be read as its\n"
    "      kind gives an \"error\" key and exit status 2; damage that leaves records to show gives\n"
    "      \"warnings\" (also on standard error).";

int RunDumpCommand(const std::vector<std::string>& args, ToolIo& io);

// The schema number of the dump's JSON (docs/JSON.md); a change of a key's meaning raises it.
inline constexpr int kDumpJsonSchema = 1;

}  // namespace tool
