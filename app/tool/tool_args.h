#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

}  // namespace tool
