#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/tool/tool.h"
#include "platform/status.h"

namespace tool {

struct OptionRule {
    const char* name;  // with its dashes, e.g. "--encoding"
    bool takesValue;
};

struct ParsedArgs {
    std::map<std::string, std::string> options;  // flags map to ""
    std::vector<std::string> positionals;

    bool Has(const std::string& name) const { return options.count(name) != 0; }
};

// Splits arguments into options ("--name value", "--name=value", flags) and the rest. "--" ends the
// options, so a six-bit text that itself begins with "--" can be given after it. InvalidArgument, with the
// text to show, for an unknown, repeated or incomplete option.
platform::Status ParseArgs(const std::vector<std::string>& args, std::span<const OptionRule> rules, ParsedArgs& parsed);

// A whole decimal number from `low` to `high`, or nothing.
std::optional<int> ParseIntInRange(const std::string& text, int low, int high);

// A usage error: writes the one line "aei-tool <command>: <message>; try "aei-tool <command> --help"" on the
// error stream and returns kExitUsage.
int FailCommand(ToolIo& io, const char* command, const std::string& message);
int FailCommand(ToolIo& io, const char* command, const platform::Status& status);

// A failure at run time: writes "aei-tool <command>: <message>" (the message names the path or value and
// the cause) and returns kExitFailure.
int FailRun(ToolIo& io, const char* command, const std::string& message);

// The text of the system error `error` (errno), e.g. "No such file or directory".
std::string ErrorText(int error);

// The start the tag commands share: splits `args` by `rules` and reads "--customer-code" (a whole number up
// to kMaxCustomerCode; 1 when not given) into `customerCode`. Returns the exit status when the command is
// done already (bad arguments reported through FailCommand), nothing when it goes on with `parsed`.
std::optional<int> StartTagCommand(const std::vector<std::string>& args, std::span<const OptionRule> rules,
                                   const char* command, ToolIo& io, ParsedArgs& parsed, int& customerCode);

}  // namespace tool
