#include "app/reader/command_line.h"

#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/reader/local_time_text.h"
#include "core/records/record_layout.h"
#include "core/settings/editions.h"

namespace app {

namespace {

platform::Status Unusable(std::string_view fault) { return platform::Status::InvalidArgument(fault); }

// The folder that holds DIR must exist (and be a folder); DIR itself may be missing.
platform::Status CheckDataDirParent(const std::string& dir) {
    std::filesystem::path path(dir);
    while (path.has_relative_path() && path.filename().empty()) path = path.parent_path();  // "x/" names x
    const std::filesystem::path parent = path.parent_path();
    if (parent.empty()) return platform::Status::Ok();  // inside the working folder
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(parent, ec);
    if (std::filesystem::is_directory(status)) return platform::Status::Ok();
    const std::string cause = std::filesystem::exists(status) ? "Not a directory" : "No such file or directory";
    return Unusable("--data-dir " + dir + ": the folder " + parent.string() + " does not exist (" + cause +
                    "); only the last level of the data folder is created");
}

}  // namespace

std::string ReaderVersionLine() {
    return "aei-reader (Portable AEI Reader) " + std::string(core::TextOf(core::DefaultOptionsRecord().ProgramVersion));
}

std::string UsageErrorLine(const std::string& fault) { return "aei-reader: " + fault + "; try \"aei-reader --help\""; }

platform::Status ParseCommandLine(const std::vector<std::string>& args, CommandLine& commandLine) {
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
        auto value = [&](std::string& out) -> platform::Status {
            if (inlineValue) {
                out = *inlineValue;
                return platform::Status::Ok();
            }
            if (i + 1 >= args.size()) return Unusable(name + " needs a value");
            out = args[++i];
            return platform::Status::Ok();
        };
        std::string text;
        if ((name == "--help" || name == "-h") && !inlineValue) {
            commandLine.help = true;
        } else if (name == "--version" && !inlineValue) {
            commandLine.version = true;
        } else if (name == "--headless" && !inlineValue) {
            commandLine.headless = true;
        } else if (name == "--data-dir") {
            if (platform::Status fault = value(text); !fault.ok()) return fault;
            if (text.empty()) return Unusable("--data-dir needs a folder");
            if (platform::Status fault = CheckDataDirParent(text); !fault.ok()) return fault;
            commandLine.dataDir = text;
        } else if (name == "--script") {
            if (platform::Status fault = value(text); !fault.ok()) return fault;
            if (text.empty()) return Unusable("--script needs a file (or - for standard input)");
            commandLine.script = text;
        } else if (name == "--clock") {
            if (platform::Status fault = value(text); !fault.ok()) return fault;
            commandLine.clock = ParseLocalTime(text);
            if (!commandLine.clock)
                return Unusable("--clock needs a local time \"YYYY-MM-DD HH:MM:SS\", not \"" + text + "\"");
        } else if (name == "--customer-code") {
            if (platform::Status fault = value(text); !fault.ok()) return fault;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), customerCode);
            if (ec != std::errc() || end != text.data() + text.size() || !core::IsKnownEdition(customerCode)) {
                return Unusable("--customer-code: \"" + text + "\" is not the code of an edition");
            }
        } else if (name == "--option") {
            if (platform::Status fault = value(text); !fault.ok()) return fault;
            overrides.push_back(text);
        } else if (name == "--control") {
            if (platform::Status fault = value(text); !fault.ok()) return fault;
            if (text.empty()) return Unusable("--control needs the path of a socket");
            commandLine.control = text;
        } else if (name == "--tags") {
            if (platform::Status fault = value(text); !fault.ok()) return fault;
            if (text.empty()) return Unusable("--tags needs the path of a file of tags");
            commandLine.tags = text;
        } else if (name == "--scale") {
            if (platform::Status fault = value(text); !fault.ok()) return fault;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), commandLine.scale);
            if (ec != std::errc() || end != text.data() + text.size() || commandLine.scale < 1 ||
                commandLine.scale > 8) {
                return Unusable("--scale needs a whole number from 1 to 8, not \"" + text + "\"");
            }
        } else if (name == "--send-control" && !inlineValue) {
            // The socket and the command: the rest of the arguments.
            if (i + 2 >= args.size()) return Unusable("--send-control needs a socket and a command");
            commandLine.sendControl = args[i + 1];
            commandLine.sendControlWords.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 2, args.end());
            return platform::Status::Ok();
        } else {
            return Unusable("unknown argument \"" + args[i] + "\"");
        }
    }
    if (commandLine.help || commandLine.version) return platform::Status::Ok();
    if (commandLine.headless) {
        if (commandLine.script.empty())
            return Unusable("--headless needs --script FILE (or --script - for standard input)");
        if (!commandLine.control.empty()) return Unusable("--control drives the window: leave out --headless");
        if (commandLine.scale != 0) return Unusable("--scale is for the window: leave out --headless");
        if (!commandLine.tags.empty())
            return Unusable("--tags is for the window: a headless run reads the script's tags");
    } else {
        if (!commandLine.script.empty())
            return Unusable("--script is for --headless; the window takes --control SOCKET");
        if (commandLine.clock) return Unusable("--clock is for --headless; the window runs on the machine's clock");
    }

    // The customer code first, then the switches in the order given, as the start-up applies them.
    commandLine.options = core::OptionsForEdition(customerCode);
    for (const std::string& item : overrides) {
        std::string error;
        if (!core::ApplyOptionOverride(commandLine.options, item, &error))
            return Unusable("--option " + item + ": " + error);
    }
    return platform::Status::Ok();
}

}  // namespace app
