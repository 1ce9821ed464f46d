#include "app/reader/command_line.h"

#include <charconv>
#include <string_view>

#include "app/reader/local_time_text.h"
#include "core/settings/editions.h"

namespace app {

std::optional<std::string> ParseCommandLine(const std::vector<std::string>& args, CommandLine& commandLine) {
    commandLine = CommandLine{};
    int customerCode = 1;
    std::vector<std::string> overrides;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (name.rfind("--", 0) == 0) {
            const std::size_t equals = name.find('=');
            if (equals != std::string::npos) {
                inlineValue = name.substr(equals + 1);
                name.resize(equals);
            }
        }
        // The value of an option that takes one, from "=VALUE" or the next argument.
        auto value = [&](std::string& out) -> std::optional<std::string> {
            if (inlineValue) {
                out = *inlineValue;
                return std::nullopt;
            }
            if (i + 1 >= args.size()) return name + " needs a value";
            out = args[++i];
            return std::nullopt;
        };
        std::string text;
        if ((name == "--help" || name == "-h") && !inlineValue) {
            commandLine.help = true;
        } else if (name == "--headless" && !inlineValue) {
            commandLine.headless = true;
        } else if (name == "--data-dir") {
            if (auto fault = value(text)) return fault;
            if (text.empty()) return "--data-dir needs a folder";
            commandLine.dataDir = text;
        } else if (name == "--script") {
            if (auto fault = value(text)) return fault;
            if (text.empty()) return "--script needs a file (or - for standard input)";
            commandLine.script = text;
        } else if (name == "--clock") {
            if (auto fault = value(text)) return fault;
            commandLine.clock = ParseLocalTime(text);
            if (!commandLine.clock) return "--clock needs a local time \"YYYY-MM-DD HH:MM:SS\", not \"" + text + "\"";
        } else if (name == "--customer-code") {
            if (auto fault = value(text)) return fault;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), customerCode);
            if (ec != std::errc() || end != text.data() + text.size() || !core::IsKnownEdition(customerCode)) {
                return "--customer-code: \"" + text + "\" is not the code of an edition";
            }
        } else if (name == "--option") {
            if (auto fault = value(text)) return fault;
            overrides.push_back(text);
        } else if (name == "--control") {
            if (auto fault = value(text)) return fault;
            if (text.empty()) return "--control needs the path of a socket";
            commandLine.control = text;
        } else if (name == "--tags") {
            if (auto fault = value(text)) return fault;
            if (text.empty()) return "--tags needs the path of a file of tags";
            commandLine.tags = text;
        } else if (name == "--scale") {
            if (auto fault = value(text)) return fault;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), commandLine.scale);
            if (ec != std::errc() || end != text.data() + text.size() || commandLine.scale < 1 ||
                commandLine.scale > 8) {
                return "--scale needs a whole number from 1 to 8, not \"" + text + "\"";
            }
        } else if (name == "--send-control" && !inlineValue) {
            // The socket and the command: the rest of the arguments.
            if (i + 2 >= args.size()) return "--send-control needs a socket and a command";
            commandLine.sendControl = args[i + 1];
            commandLine.sendControlWords.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 2, args.end());
            return std::nullopt;
        } else {
            return "unknown argument \"" + args[i] + "\"";
        }
    }
    if (commandLine.help) return std::nullopt;
    if (commandLine.headless) {
        if (commandLine.script.empty()) return "--headless needs --script FILE (or --script - for standard input)";
        if (!commandLine.control.empty()) return "--control drives the window: leave out --headless";
        if (commandLine.scale != 0) return "--scale is for the window: leave out --headless";
        if (!commandLine.tags.empty()) return "--tags is for the window: a headless run reads the script's tags";
    } else {
        if (!commandLine.script.empty()) return "--script is for --headless; the window takes --control SOCKET";
        if (commandLine.clock) return "--clock is for --headless; the window runs on the machine's clock";
    }

    // The customer code first, then the switches in the order given, as the start-up applies them.
    commandLine.options = core::OptionsForEdition(customerCode);
    for (const std::string& item : overrides) {
        std::string error;
        if (!core::ApplyOptionOverride(commandLine.options, item, &error)) return "--option " + item + ": " + error;
    }
    return std::nullopt;
}

}  // namespace app
