#include "app/tool/tool_args.h"

#include <charconv>
#include <cstring>
#include <ostream>
#include <system_error>

#include "app/tool/tool_environment.h"

namespace tool {

platform::Status ParseArgs(const std::vector<std::string>& args, std::span<const OptionRule> rules,
                           ParsedArgs& parsed) {
    using platform::Status;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            parsed.positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionRule* rule = nullptr;
        for (const OptionRule& candidate : rules) {
            if (name == candidate.name) rule = &candidate;
        }
        if (rule == nullptr) return Status::InvalidArgument("unknown option \"" + name + "\"");
        if (parsed.Has(name)) return Status::InvalidArgument("option " + name + " is given twice");
        if (!rule->takesValue) {
            if (equals != std::string::npos) return Status::InvalidArgument("option " + name + " takes no value");
            parsed.options[name] = "";
        } else if (equals != std::string::npos) {
            parsed.options[name] = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            parsed.options[name] = args[++i];
        } else {
            return Status::InvalidArgument("option " + name + " needs a value");
        }
    }
    return Status::Ok();
}

std::optional<int> ParseIntInRange(const std::string& text, int low, int high) {
    // Digits only: from_chars alone would also take a minus sign.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for int leaves `value` at 0, which may lie in the range, so the error
    // code has to be tested too.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

int FailCommand(ToolIo& io, const char* command, const std::string& message) {
    io.err << "aei-tool " << command << ": " << message << "; try \"aei-tool " << command << " --help\"\n";
    return kExitUsage;
}

int FailCommand(ToolIo& io, const char* command, const platform::Status& status) {
    return FailCommand(io, command, std::string(status.message()));
}

int FailRun(ToolIo& io, const char* command, const std::string& message) {
    io.err << "aei-tool " << command << ": " << message << "\n";
    return kExitFailure;
}

std::string ErrorText(int error) { return std::strerror(error); }

std::optional<int> StartTagCommand(const std::vector<std::string>& args, std::span<const OptionRule> rules,
                                   const char* command, ToolIo& io, ParsedArgs& parsed, int& customerCode) {
    if (const platform::Status given = ParseArgs(args, rules, parsed); !given.ok()) {
        return FailCommand(io, command, given);
    }
    customerCode = 1;
    if (parsed.Has("--customer-code")) {
        const auto code = ParseIntInRange(parsed.options["--customer-code"], 0, kMaxCustomerCode);
        if (!code) {
            return FailCommand(io, command, "bad customer code \"" + parsed.options["--customer-code"] + "\"");
        }
        customerCode = *code;
    }
    return std::nullopt;
}

}  // namespace tool
