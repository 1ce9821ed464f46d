#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "app/reader/script_tokenizer.h"
#include "app/reader/transcript.h"

namespace app {

class Program;

// Runs the commands of a script (AUTOMATION.md) against a started program, one line at a time, and writes
// what happens to the transcript. A command that cannot be run (unknown, not built yet, bad arguments)
// gives an "error" line and the script goes on; the program's own refusals show in its boxes instead.
// Main thread only; the program and the transcript must outlive the runner.
class ScriptRunner {
  public:
    ScriptRunner(Program& program, Transcript& transcript) : program_(program), transcript_(transcript) {}

    // Runs every line of the stream until its end or a quit command. Lines after a quit are not run (a
    // warning says so). At the end, answers queued and never used give a warning.
    void Run(std::istream& script);

    // Runs one line (lineNumber only names it in error lines). False after a quit command: the program has
    // ended and no further line may run.
    bool RunLine(std::string_view line, int lineNumber);

    bool Quitted() const { return quitted_; }

  private:
    void Command(const std::vector<ScriptToken>& words);
    void Error(std::string_view text);

    void Clock(const std::vector<ScriptToken>& words);
    void Wait(const std::vector<ScriptToken>& words);
    void Settle(const std::vector<ScriptToken>& words);
    void Read(const std::vector<ScriptToken>& words);
    void Trigger(const std::vector<ScriptToken>& words);
    void Scan(const std::vector<ScriptToken>& words);
    void Key(const std::vector<ScriptToken>& words);
    void Heading(const std::vector<ScriptToken>& words);
    void Answer(const std::vector<ScriptToken>& words);
    void Fill(const std::vector<ScriptToken>& words);
    void Menu(const std::vector<ScriptToken>& words);
    void Tap(const std::vector<ScriptToken>& words);
    void State(const std::vector<ScriptToken>& words);
    void Quit(const std::vector<ScriptToken>& words);

    Program& program_;
    Transcript& transcript_;
    int lineNumber_ = 0;
    bool quitted_ = false;
};

}  // namespace app
