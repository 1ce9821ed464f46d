#include "app/reader/reader_main.h"

#include <filesystem>
#include <fstream>

#include "app/reader/command_line.h"
#include "app/reader/program.h"
#include "app/reader/script.h"
#include "app/reader/transcript.h"
#include "platform/data_folder.h"

namespace app {

int RunReader(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    CommandLine commandLine;
    if (auto fault = ParseCommandLine(args, commandLine)) {
        err << "aei-reader: " << *fault << "\n" << kReaderUsage;
        return kExitUnusable;
    }
    if (commandLine.help) {
        out << kReaderUsage;
        return kExitDone;
    }

    std::ifstream file;
    std::istream* script = &in;
    if (commandLine.script != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(commandLine.script, ec)) {
            err << "aei-reader: the script \"" << commandLine.script << "\" is a folder\n";
            return kExitUnusable;
        }
        file.open(commandLine.script, std::ios::in | std::ios::binary);
        if (!file) {
            err << "aei-reader: cannot read the script \"" << commandLine.script << "\"\n";
            return kExitUnusable;
        }
        script = &file;
    }

    ProgramConfig config;
    config.dataDir =
        commandLine.dataDir.empty() ? platform::DataFolder::DefaultRoot() : std::filesystem::path(commandLine.dataDir);
    config.options = commandLine.options;
    if (commandLine.clock) {
        config.startTime = *commandLine.clock;
    } else {
        config.startTime = platform::RealClock().NowLocal();
        config.startTime.millisecond = 0;
    }

    Transcript transcript(out);
    ProgramObserver observer;
    observer.box = [&transcript](const platform::ScriptedShell::Box& box) { transcript.Box(box); };
    observer.dialog = [&transcript](const platform::ScriptedShell::Dialog& dialog) { transcript.Dialog(dialog); };
    observer.screen = [&transcript](int screen) { transcript.Screen(screen); };
    observer.sound = [&transcript](std::string_view name) { transcript.Sound(name); };

    Program program(config, std::move(observer));
    if (!program.Start()) {
        err << "aei-reader: cannot create the data folder \"" << config.dataDir.string() << "\"\n";
        return kExitUnusable;
    }
    ScriptRunner runner(program, transcript);
    runner.Run(*script);
    if (script == &file && file.bad()) {
        err << "aei-reader: reading the script \"" << commandLine.script << "\" failed\n";
        return kExitUnusable;
    }
    return kExitDone;
}

}  // namespace app
