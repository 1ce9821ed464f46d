/*
 * Declares the tool's report command: the help text that states its options, and the function that
 * runs it on the given arguments and a ToolIo and gives an int back.
 */
#pragma once

#include <string>
#include <vector>

#include "app/tool/tool.h"

namespace tool {

// The last line has no line end, so whoever prints the text adds one. As an inline variable it is
// one object for all files that include it.
inline constexpr char kReportUsage[] =
    "  report t94|edi|body|csv|csv-all --data-dir DIR [--track NAME] --out FILE [--customer-code N]\n"
    "         [--yards] [--now \"YYYY-MM-DD HH:MM:SS\"]\n"
    "      Writes one report of the inventory kept in a reader's data folder to FILE (outside DIR): the T94\n"
    "      file, the EDI text, the e-mail body text or the spreadsheet of the track NAME, or the spreadsheet\n"
    "      of all tracks (csv-all). FILE - is standard output; a FIFO or a device is written into, never\n"
    "      replaced. DIR is never changed: its data files are read from a private copy, which is removed\n"
    "      at the end (after an interrupt too). The customer code (default 1) selects the edition's layouts,\n"
    "      --yards reads the yard files, --now the time the report is made at (default: the computer's\n"
    "      clock). A missing or damaged data file or an unknown track gives exit status 2.";

int RunReportCommand(const std::vector<std::string>& args, ToolIo& io);

}  // namespace tool
