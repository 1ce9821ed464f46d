// The command table: a new command is one line here and a function of its own file.
#include "app/tool/decode_command.h"
#include "app/tool/dump_command.h"
#include "app/tool/encode_command.h"
#include "app/tool/host_receiver_command.h"
#include "app/tool/reader_sim_command.h"
#include "app/tool/report_command.h"
#include "app/tool/setup_command.h"
#include "app/tool/tool.h"

namespace tool {

namespace {

// One command a line, so that a new command is a one-line change.
// clang-format off
constexpr ToolCommand kCommands[] = {
    {"decode", kDecodeUsage, RunDecodeCommand},
    {"encode", kEncodeUsage, RunEncodeCommand},
    {"report", kReportUsage, RunReportCommand},
    {"dump", kDumpUsage, RunDumpCommand},
    {"setup", kSetupUsage, RunSetupCommand, PrintSetupFields},
    {"host-receiver", kHostReceiverUsage, RunHostReceiverCommand},
    {"reader-sim", kReaderSimUsage, RunReaderSimCommand},
};
// clang-format on

}  // namespace

std::span<const ToolCommand> ToolCommands() { return kCommands; }

}  // namespace tool
