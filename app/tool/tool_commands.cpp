// The command table: a new command is one line here and a function of its own file.
#include "app/tool/decode_command.h"
#include "app/tool/dump_command.h"
#include "app/tool/encode_command.h"
#include "app/tool/host_receiver_command.h"
#include "app/tool/report_command.h"
#include "app/tool/setup_command.h"
#include "app/tool/tool.h"

namespace tool {

namespace {

constexpr ToolCommand kCommands[] = {
    {"decode", kDecodeUsage, RunDecodeCommand}, {"encode", kEncodeUsage, RunEncodeCommand},
    {"report", kReportUsage, RunReportCommand}, {"dump", kDumpUsage, RunDumpCommand},
    {"setup", kSetupUsage, RunSetupCommand},    {"host-receiver", kHostReceiverUsage, RunHostReceiverCommand},
};

}  // namespace

std::span<const ToolCommand> ToolCommands() { return kCommands; }

}  // namespace tool
