#include "app/reader/reader_main.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <new>

#include "app/common/read_faults.h"
#include "app/reader/command_line.h"
#include "app/reader/program.h"
#include "app/reader/script.h"
#include "app/reader/send_control.h"
#include "app/reader/transcript.h"
#include "app/reader/window_main.h"
#include "platform/data_folder.h"
#include "platform/data_folder_lock.h"

namespace app {

namespace {

int RunCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    CommandLine commandLine;
    if (const platform::Status fault = ParseCommandLine(args, commandLine); !fault.ok()) {
        err << UsageErrorLine(std::string(fault.message())) << "\n";
        return kExitUnusable;
    }
    if (commandLine.help) {
        out << kReaderUsage;
        return kExitDone;
    }
    if (commandLine.version) {
        out << ReaderVersionLine() << "\n";
        return kExitDone;
    }
    if (!commandLine.sendControl.empty())
        return SendControl(commandLine.sendControl, commandLine.sendControlWords, out, err);
    if (!commandLine.headless) {
        if (!DisplayAvailable()) {
            err << "aei-reader: no display for the window; run with --headless --script FILE\n";
            return kExitFailure;
        }
        return RunWindow(commandLine, out, err);
    }

    std::ifstream file;
    std::istream* script = &in;
    if (commandLine.script != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(commandLine.script, ec)) {
            err << "aei-reader: cannot read the script " << commandLine.script << ": Is a directory\n";
            return kExitFailure;
        }
        errno = 0;
        file.open(commandLine.script, std::ios::in | std::ios::binary);
        if (!file) {
            err << "aei-reader: cannot read the script " << commandLine.script << ": "
                << std::strerror(errno != 0 ? errno : EIO) << "\n";
            return kExitFailure;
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
    observer.box = [&transcript](const platform::QueuedAnswerShell::Box& box) { transcript.Box(box); };
    observer.dialog = [&transcript](const platform::QueuedAnswerShell::Dialog& dialog) { transcript.Dialog(dialog); };
    observer.screen = [&transcript](int screen) { transcript.Screen(screen); };
    observer.sound = [&transcript](std::string_view name) { transcript.Sound(name); };
    observer.popup = [&transcript](const std::vector<std::string>& items) { transcript.Popup(items); };
    observer.readScreen = [&transcript](std::string_view name) { transcript.ReadScreen(name); };
    observer.error = [&transcript](std::string_view text) { transcript.Error(text); };

    // The window's lock: one program per data folder, whichever way each runs.
    if (!platform::DataFolder(config.dataDir).Create()) {
        err << "aei-reader: cannot create the data folder " << config.dataDir.string() << "\n";
        return kExitFailure;
    }
    platform::DataFolderLock lock;
    std::string lockError;
    switch (lock.Take(config.dataDir, lockError)) {
        case platform::DataFolderLock::Result::Taken:
            break;
        case platform::DataFolderLock::Result::InUse:
            err << "aei-reader: data folder in use: \"" << config.dataDir.string() << "\"\n";
            return kExitFailure;
        case platform::DataFolderLock::Result::Failed:
            err << "aei-reader: " << lockError << "\n";
            return kExitFailure;
    }

    Program program(config, std::move(observer));
    if (!program.Start()) {
        err << "aei-reader: cannot create the data folder " << config.dataDir.string() << "\n";
        return kExitFailure;
    }
    for (const std::string& problem : program.StartUpProblems()) transcript.Error(problem);
    ScriptRunner runner(program, transcript);
    try {
        const ThrowReadFaults readFaults(*script);
        runner.Run(*script);
    } catch (const std::ios_base::failure&) {
        err << "aei-reader: reading the script " << commandLine.script << " failed\n";
        return kExitFailure;
    }
    return kExitDone;
}

}  // namespace

int RunReader(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    try {
        return RunCommandLine(args, in, out, err);
    } catch (const std::bad_alloc&) {
        // The stack is unwound by now (the program and its threads closed), so the message can be written.
        err << "aei-reader: out of memory\n";
        return kExitNoMemory;
    }
}

}  // namespace app
