#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/tool/tool.h"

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
// options, so a six-bit text that itself begins with "--" can be given after it. Returns the error text
// for an unknown, repeated or incomplete option.
std::optional<std::string> ParseArgs(const std::vector<std::string>& args, std::span<const OptionRule> rules,
                                     ParsedArgs& parsed);

// A whole decimal number from `low` to `high`, or nothing.
std::optional<int> ParseIntInRange(const std::string& text, int low, int high);

// Writes "aei-tool <command>: <message>" on the error stream; returns kExitBadInput.
int FailCommand(ToolIo& io, const char* command, const std::string& message);

// The start the tag commands share: splits `args` by `rules`, answers "--help" with the usage and reads
// "--customer-code" (a whole number up to kMaxCustomerCode; 1 when not given) into `customerCode`. Returns
// the exit status when the command is done already (help printed, or bad arguments reported through
// FailCommand), nothing when it goes on with `parsed`.
std::optional<int> StartTagCommand(const std::vector<std::string>& args, std::span<const OptionRule> rules,
                                   const char* command, const char* usage, ToolIo& io, ParsedArgs& parsed,
                                   int& customerCode);

}  // namespace tool
