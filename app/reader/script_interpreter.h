#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/common/json_text.h"
#include "app/reader/script_tokenizer.h"
#include "platform/clock.h"

namespace app {

// What one command of a script came to.
struct CommandResult {
    std::string error;                  // the command could not be run (empty: it ran)
    std::vector<std::string> warnings;  // it ran, but something the script asked for did not happen
    JsonObject extra;                   // more members of a control socket's reply (the state, what opened)

    static CommandResult Failed(std::string text) {
        CommandResult result;
        result.error = std::move(text);
        return result;
    }
};
using CommandDone = std::function<void(CommandResult)>;

// The program a script drives: the headless program or the window. The interpreter has checked a command's
// words before it calls here; each call ends by calling done once, at once or later (the window's read,
// scan and wait take its time). What a front end cannot do it refuses through done.
class ScriptFrontEnd {
  public:
    using Tags = std::vector<std::vector<std::uint8_t>>;

    virtual ~ScriptFrontEnd() = default;

    virtual void Clock(const platform::LocalTime& time, CommandDone done) = 0;
    virtual void Wait(std::int64_t milliseconds, CommandDone done) = 0;
    // asWritten: the seconds as the script gave them, for the warning of a settle that ran out of time.
    virtual void Settle(std::int64_t milliseconds, const std::string& asWritten, CommandDone done) = 0;
    virtual void Read(Tags tags, CommandDone done) = 0;
    virtual void Trigger(bool down, CommandDone done) = 0;
    virtual void Scan(const std::string& label, CommandDone done) = 0;
    // name: one of kScriptKeyNames.
    virtual void Key(const std::string& name, bool down, CommandDone done) = 0;
    virtual void Heading(std::optional<int> degrees, CommandDone done) = 0;
    virtual void Answer(const std::string& button, CommandDone done) = 0;
    virtual void Fill(const std::string& label, const std::string& value, CommandDone done) = 0;
    virtual void Menu(int id, CommandDone done) = 0;
    virtual void Tap(int x, int y, CommandDone done) = 0;
    virtual void State(CommandDone done) = 0;
    virtual void Screenshot(const std::string& path, CommandDone done) = 0;
    virtual void Quit(CommandDone done) = 0;
};

// The handheld's keys that a script can press: the barcode scanner's Enter and the RF reader's trigger keys
// (Space is the desktop's trigger key).
inline constexpr std::string_view kScriptKeyNames[] = {"Enter", "F13", "F15", "Space"};

// The refusal of a menu command that the program does not have, or that is greyed in its edition.
std::string MenuCommandNotAvailable(std::string_view id);

// The script language (AUTOMATION.md): splits a line into words, checks the command's arguments and calls the
// front end. One text per fault, whichever front end runs the script. Main thread only; the front end must
// outlive the interpreter.
class ScriptInterpreter {
  public:
    // command: the command's name ("" for a line that is blank, a comment, or cannot be split into words).
    using LineDone = std::function<void(const std::string& command, CommandResult result)>;

    explicit ScriptInterpreter(ScriptFrontEnd& frontEnd) : frontEnd_(frontEnd) {}

    // Runs one line; done is called once, at once or when the front end has done the command.
    void Run(std::string_view line, const LineDone& done);

  private:
    using Words = std::vector<ScriptToken>;

    void Command(const Words& words, CommandDone done);
    void Clock(const Words& words, CommandDone done);
    void Wait(const Words& words, CommandDone done);
    void Settle(const Words& words, CommandDone done);
    void Read(const Words& words, CommandDone done);
    void Trigger(const Words& words, CommandDone done);
    void Scan(const Words& words, CommandDone done);
    void Key(const Words& words, CommandDone done);
    void Heading(const Words& words, CommandDone done);
    void Answer(const Words& words, CommandDone done);
    void Fill(const Words& words, CommandDone done);
    void Menu(const Words& words, CommandDone done);
    void Tap(const Words& words, CommandDone done);
    void State(const Words& words, CommandDone done);
    void Screenshot(const Words& words, CommandDone done);
    void Quit(const Words& words, CommandDone done);

    ScriptFrontEnd& frontEnd_;
};

}  // namespace app
