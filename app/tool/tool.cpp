#include "app/tool/tool.h"

#include <exception>
#include <new>
#include <ostream>

#include "core/records/options_record.h"
#include "core/records/record_layout.h"

namespace tool {

namespace {

void PrintUsage(std::ostream& out) {
    out << "Usage: aei-tool <command> [options] [arguments]\n"
           "       aei-tool help <command> | -h | --help | --version\n"
           "Decodes and builds AAR AEI tag data, shows and prepares a handheld's files, and plays the handheld's\n"
           "peers. Every command takes -h or --help (its own help) and --version.\n\n"
           "Commands:\n";
    for (const ToolCommand& command : ToolCommands()) out << command.usage << "\n";
    out << "Exit status: 0 done, 1 a failure at run time (a file that cannot be read or written, damaged data,\n"
           "no memory), 2 a usage error (the message is on standard error).\n";
}

void PrintCommandHelp(const ToolCommand& command, std::ostream& out) {
    out << "Usage: aei-tool\n" << command.usage << "\n";
    if (command.moreHelp != nullptr) command.moreHelp(out);
}

const ToolCommand* FindCommand(const std::string& name) {
    for (const ToolCommand& command : ToolCommands()) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

int UsageError(std::ostream& err, const std::string& message) {
    err << "aei-tool: " << message << "; try \"aei-tool --help\"\n";
    return kExitUsage;
}

bool IsHelp(const std::string& arg) { return arg == "-h" || arg == "--help"; }

// The first of -h, --help and --version among a command's options ("--" ends them), or nullptr.
const std::string* AskedForHelpOrVersion(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") return nullptr;
        if (IsHelp(arg) || arg == "--version") return &arg;
    }
    return nullptr;
}

}  // namespace

std::string VersionLine() {
    return "aei-tool (Portable AEI Reader) " + std::string(core::TextOf(core::DefaultOptionsRecord().ProgramVersion));
}

int RunTool(std::vector<std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
    try {
        if (args.empty()) return UsageError(err, "no command given");
        if (IsHelp(args[0])) {
            PrintUsage(out);
            return kExitOk;
        }
        if (args[0] == "--version") {
            out << VersionLine() << "\n";
            return kExitOk;
        }
        if (args[0] == "help") {
            if (args.size() == 1) {
                PrintUsage(out);
                return kExitOk;
            }
            if (args.size() > 2) return UsageError(err, "help takes one command");
            const ToolCommand* command = FindCommand(args[1]);
            if (command == nullptr) return UsageError(err, "unknown command \"" + args[1] + "\"");
            PrintCommandHelp(*command, out);
            return kExitOk;
        }
        const ToolCommand* command = FindCommand(args[0]);
        if (command == nullptr) return UsageError(err, "unknown command \"" + args[0] + "\"");
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (const std::string* asked = AskedForHelpOrVersion(rest)) {
            if (*asked == "--version") {
                out << VersionLine() << "\n";
            } else {
                PrintCommandHelp(*command, out);
            }
            return kExitOk;
        }
        ToolIo io{in, out, err};
        return command->run(rest, io);
    } catch (const std::bad_alloc&) {
        err << "aei-tool: out of memory\n";
        return kExitFailure;
    } catch (const std::exception& e) {
        // A failure of the library underneath (the commands report their own faults as results).
        err << "aei-tool: " << e.what() << "\n";
        return kExitFailure;
    }
}

}  // namespace tool
