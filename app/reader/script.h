#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/reader/script_interpreter.h"
#include "app/reader/script_tokenizer.h"
#include "app/reader/transcript.h"

namespace app {

class Program;

// Runs the commands of a script (AUTOMATION.md) against a started headless program, one line at a time
// through the script interpreter, and writes what happens to the transcript. A command that cannot be run (unknown, not
// built yet, bad arguments) gives an "error" line and the script goes on; the program's own refusals show in its boxes
// instead. Main thread only; the program and the transcript must outlive the runner.
class ScriptRunner final : private ScriptFrontEnd {
  public:
    ScriptRunner(Program& program, Transcript& transcript)
        : program_(program), transcript_(transcript), interpreter_(*this) {}

    // Runs every line of the stream until its end or a quit command. Lines after a quit are not run (a
    // warning says so). At the end, answers queued and never used give a warning.
    void Run(std::istream& script);

    // Runs one line (lineNumber only names it in error lines). False after a quit command: the program has
    // ended and no further line may run.
    bool RunLine(std::string_view line, int lineNumber);

    bool Quitted() const { return quitted_; }

  private:
    // ---- ScriptFrontEnd: the headless program; every command is done when its call returns ----
    void Clock(const platform::LocalTime& time, CommandDone done) override;
    void Wait(std::int64_t milliseconds, CommandDone done) override;
    void Settle(std::int64_t milliseconds, const std::string& asWritten, CommandDone done) override;
    void Read(Tags tags, CommandDone done) override;
    void Trigger(bool down, CommandDone done) override;
    void Scan(const std::string& label, CommandDone done) override;
    void Key(const std::string& name, bool down, CommandDone done) override;
    void Heading(std::optional<int> degrees, CommandDone done) override;
    void Answer(const std::string& button, CommandDone done) override;
    void Fill(const std::string& label, const std::string& value, CommandDone done) override;
    void Menu(int id, CommandDone done) override;
    void Tap(int x, int y, CommandDone done) override;
    void State(CommandDone done) override;
    void Screenshot(const std::string& path, CommandDone done) override;
    void Quit(CommandDone done) override;

    Program& program_;
    Transcript& transcript_;
    ScriptInterpreter interpreter_;
    bool quitted_ = false;
};

}  // namespace app
