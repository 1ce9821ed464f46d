#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/tool/tool.h"

namespace tool {

inline constexpr char kSetupUsage[] =
    "  setup --from FILE|DIR --out FILE|DIR [--unchecked] [FIELD=VALUE ...]\n"
    "      Prepares a handheld's settings on a PC: reads a setup exchange file (or the \"importsetup.ads\"\n"
    "      that a handheld wrote into its data folder DIR), sets the fields given by the names \"aei-tool\n"
    "      dump\" prints for them (\"hostSetup.serverIpAddress=10.0.0.5\", \"hostSetup.serverPort=5000\",\n"
    "      \"setup.ClockSource=1\", \"emailSetup.sendTo.0=...\", \"tracks.5.sendHost=1\") and writes a complete\n"
    "      \"exportsetup.ads\" (into DIR when --out names a folder), which the handheld loads at its next\n"
    "      start. Texts are given in UTF-8 and stored in the handheld's Latin-1. A value that the handheld's\n"
    "      setup dialogs refuse (with the dialog's message), an unknown field or a value that does not fit\n"
    "      its field gives exit status 2 and writes nothing. --unchecked leaves out the dialogs' checks (for\n"
    "      an FTP server whose port is beyond the dialog's range, given in \"maker accounts.conf\"). The file\n"
    "      is written readable by its owner only: it holds the setup's passwords. The TLS choices\n"
    "      (\"emailSetup.tls=required\", \"ftpSetup2.tls=off\"; \"when offered\" is the default) go into\n"
    "      \"maker accounts.conf\" in the folder the file is written to.";

// Gives the exit status: kExitOk after the help or after a written file, whose path is then
// printed to io.out, else what FailCommand returns. Without --help, both --from and --out are
// required.
int RunSetupCommand(const std::vector<std::string>& args, ToolIo& io);

// The list of settable fields that "aei-tool setup --help" shows after the usage.
void PrintSetupFields(std::ostream& out);

}  // namespace tool
