/*
 * Runs one command line: the first argument is looked up in the command table, and the matching
 * command gets the remaining arguments and the three streams. Its result becomes the exit status.
 * Without a match the usage goes to the error stream, while asked-for help goes to the output
 * stream.
 */
#include "app/tool/tool.h"

#include <exception>
#include <new>
#include <ostream>

namespace tool {

namespace {

void PrintUsage(std::ostream& out) {
    out << "Usage: aei-tool <command> [options] [arguments]\n"
           "Decodes and builds AAR AEI tag data.\n\n"
           "Commands:\n";
    for (const ToolCommand& command : ToolCommands()) out << command.usage << "\n";
    out << "Exit status: 0 done, 1 out of memory, 2 bad input (the message is on standard error).\n";
}

}  // namespace

int RunTool(std::vector<std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
    try {
        if (args.empty()) {
            PrintUsage(err);
            return kExitBadInput;
        }
        if (args[0] == "--help" || args[0] == "help") {
            PrintUsage(out);
            return kExitOk;
        }
        for (const ToolCommand& command : ToolCommands()) {
            if (args[0] != command.name) continue;
            ToolIo io{in, out, err};
            // The empty check above makes begin() + 1 valid; a command given alone gets an empty
            // list.
            const std::vector<std::string> rest(args.begin() + 1, args.end());
            return command.run(rest, io);
        }
        err << "aei-tool: unknown command \"" << args[0] << "\"\n";
        PrintUsage(err);
        return kExitBadInput;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler must come before the general
        // one.
        err << "aei-tool: out of memory\n";
        return kExitFailure;
    } catch (const std::exception& e) {
        // A failure of the library underneath (the commands report their own faults as results).
        err << "aei-tool: " << e.what() << "\n";
        return kExitFailure;
    }
}

}  // namespace tool
