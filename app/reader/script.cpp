#include "app/reader/script.h"

#include <string>

#include "app/reader/program.h"
#include "program/menu_commands.h"

namespace app {

void ScriptRunner::Run(std::istream& script) {
    std::string line;
    int number = 0;
    int notRun = 0;
    while (std::getline(script, line)) {
        ++number;
        if (!quitted_) {
            RunLine(line, number);
            continue;
        }
        // The program has ended: count the commands left (comments and blank lines are none).
        std::vector<ScriptToken> words;
        const bool malformed = !TokenizeScriptLine(line, words).ok();
        if (malformed || !words.empty()) ++notRun;
    }
    if (notRun > 0) transcript_.Warning(std::to_string(notRun) + " command line(s) after quit were not run");
    const std::size_t unused = program_.Shell().Script().PendingAnswers();
    if (unused > 0) transcript_.Warning(std::to_string(unused) + " queued answer(s) were not used");
}

bool ScriptRunner::RunLine(std::string_view line, int lineNumber) {
    if (quitted_) return false;
    interpreter_.Run(line, [this, lineNumber](const std::string&, const CommandResult& result) {
        if (!result.error.empty()) transcript_.Error("line " + std::to_string(lineNumber) + ": " + result.error);
        for (const std::string& warning : result.warnings) transcript_.Warning(warning);
    });
    return !quitted_;
}

void ScriptRunner::Clock(const platform::LocalTime& time, CommandDone done) {
    program_.SetLocalTime(time);
    done({});
}

void ScriptRunner::Wait(std::int64_t milliseconds, CommandDone done) {
    program_.Wait(milliseconds);
    done({});
}

void ScriptRunner::Settle(std::int64_t milliseconds, const std::string& asWritten, CommandDone done) {
    CommandResult result;
    if (!program_.Settle(milliseconds)) {
        result.warnings.push_back("settle: the senders were still at work after " + asWritten + " seconds");
    }
    done(std::move(result));
}

void ScriptRunner::Read(Tags tags, CommandDone done) {
    const ReadOutcome outcome = program_.Read(std::move(tags));
    CommandResult result;
    if (outcome.read < outcome.offered) {
        result.warnings.push_back("the reader read " + std::to_string(outcome.read) + " of " +
                                  std::to_string(outcome.offered) +
                                  " tag(s): the trigger press was refused or the inventory failed");
    }
    if (outcome.queued < outcome.read) {
        result.warnings.push_back("the raw-read queue was full: " + std::to_string(outcome.read - outcome.queued) +
                                  " read(s) were dropped");
    }
    if (!outcome.handled) result.warnings.push_back("the program did not handle every read within 10 seconds");
    done(std::move(result));
}

void ScriptRunner::Trigger(bool down, CommandDone done) {
    program_.Trigger(down);
    done({});
}

void ScriptRunner::Scan(const std::string& label, CommandDone done) {
    const ScanOutcome outcome = program_.Scan(label);
    CommandResult result;
    if (!outcome.started) {
        result.warnings.push_back("no scan started: the RF reader is reading or the scanner is not there");
    } else if (!outcome.read) {
        result.warnings.push_back("the scanner did not read the label");
    }
    done(std::move(result));
}

void ScriptRunner::Key(const std::string& name, bool down, CommandDone done) {
    // The virtual keys of the handheld's devices; Space is the desktop's trigger key, as the window has it.
    const int virtualKey = name == "Enter" ? 0x0D : name == "F15" ? 0x7E : 0x7C;
    (void)program_.Key(virtualKey, down);  // every key the interpreter lets through has a device
    done({});
}

void ScriptRunner::Heading(std::optional<int> degrees, CommandDone done) {
    if (!program_.SetCompassHeading(degrees)) return done(CommandResult::Failed("this program has no compass"));
    done({});
}

void ScriptRunner::Answer(const std::string& button, CommandDone done) {
    program_.Shell().Script().QueueAnswer(button);
    done({});
}

void ScriptRunner::Fill(const std::string& label, const std::string& value, CommandDone done) {
    program_.Shell().Script().QueueFill(label, value);
    done({});
}

void ScriptRunner::Menu(int id, CommandDone done) {
    if (id == program::menu::kQuit) {
        // Quit from the menu asks its question like any other box: the script answers it.
        if (program_.QuitCommand(false)) quitted_ = true;
        return done({});
    }
    if (!program_.RunMenuCommand(id)) return done(CommandResult::Failed(MenuCommandNotAvailable(std::to_string(id))));
    done({});
}

void ScriptRunner::Tap(int x, int y, CommandDone done) {
    (void)program_.Tap(x, y);  // false only before the start or after the end, when no line runs
    done({});
}

void ScriptRunner::State(CommandDone done) {
    transcript_.State(program_.State());
    done({});
}

void ScriptRunner::Screenshot(const std::string&, CommandDone done) {
    done(CommandResult::Failed("the command \"screenshot\" needs the window: a headless run has no screen to save"));
}

void ScriptRunner::Quit(CommandDone done) {
    if (program_.QuitCommand(true)) quitted_ = true;
    done({});
}

}  // namespace app
