/*
 * Carries out a script line by line: each line is split into words, the first word picks a
 * handler, and the handler checks its arguments before it calls the program. Bad arguments become
 * an error line with the line number, while a command that ran with a poor result gives a warning.
 * Answers and fills are only queued on the shell's script, for boxes that later commands open.
 * Once a quit command or the quit menu command has ended the program, a flag stops further
 * commands and the remaining lines are merely counted.
 */
#include "app/reader/script.h"

#include <cmath>
#include <string>

#include "app/reader/local_time_text.h"
#include "app/reader/program.h"
#include "app/reader/script_numbers.h"
#include "app/reader/tag_argument.h"
#include "program/menu_commands.h"

namespace app {

namespace {

// A wait longer than a week is almost surely a typo (and would tick for minutes).
constexpr double kLongestWaitSeconds = 7 * 24 * 3600.0;

// Joins the words from the given index on with single blanks: for clock, 2025-03-21, 09:05:03 and
// index 1 the result is "2025-03-21 09:05:03". An index past the last word gives an empty text.
std::string Joined(const std::vector<ScriptToken>& words, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (i > from) text += ' ';
        text += words[i].text;
    }
    return text;
}

}  // namespace

void ScriptRunner::Run(std::istream& script) {
    std::string line;
    int number = 0;
    int notRun = 0;
    while (std::getline(script, line)) {
        // Blank and comment lines count too, so the number in an error line matches the line in
        // the script file.
        ++number;
        if (!quitted_) {
            RunLine(line, number);
            continue;
        }
        // The program has ended: count the commands left (comments and blank lines are none).
        std::vector<ScriptToken> words;
        // A line that cannot be split counts as a command, whatever words it left behind.
        const bool malformed = TokenizeScriptLine(line, words).has_value();
        if (malformed || !words.empty()) ++notRun;
    }
    if (notRun > 0) transcript_.Warning(std::to_string(notRun) + " command line(s) after quit were not run");
    const std::size_t unused = program_.Shell().Script().PendingAnswers();
    if (unused > 0) transcript_.Warning(std::to_string(unused) + " queued answer(s) were not used");
}

// The result tells whether the program still runs, not whether the line worked: a malformed or
// refused command still gives true.
bool ScriptRunner::RunLine(std::string_view line, int lineNumber) {
    if (quitted_) return false;
    lineNumber_ = lineNumber;
    std::vector<ScriptToken> words;
    if (auto fault = TokenizeScriptLine(line, words)) {
        Error(*fault);
        return true;
    }
    if (!words.empty()) Command(words);
    return !quitted_;
}

// Uses the number RunLine stored last, so handlers need not pass it along.
void ScriptRunner::Error(std::string_view text) {
    transcript_.Error("line " + std::to_string(lineNumber_) + ": " + std::string(text));
}

// Needs at least one word, which RunLine checks. The handlers get the whole list with the command
// name at index 0, so a command with one argument has a size of 2.
void ScriptRunner::Command(const std::vector<ScriptToken>& words) {
    const std::string& name = words[0].text;
    if (name == "clock") return Clock(words);
    if (name == "wait") return Wait(words);
    if (name == "settle") return Settle(words);
    if (name == "read") return Read(words);
    if (name == "heading") return Heading(words);
    if (name == "answer") return Answer(words);
    if (name == "fill") return Fill(words);
    if (name == "menu") return Menu(words);
    if (name == "state") return State(words);
    if (name == "quit") return Quit(words);
    if (name == "tap") return Tap(words);
    if (name == "trigger") return Trigger(words);
    if (name == "scan") return Scan(words);
    if (name == "key") return Key(words);
    if (name == "screenshot") {
        return Error("the command \"" + name + "\" is not available yet in this program");
    }
    Error("unknown command \"" + name + "\"");
}

void ScriptRunner::Clock(const std::vector<ScriptToken>& words) {
    // "clock 2025-03-21 09:05:03", or the date and time given as one quoted text.
    const std::string text = Joined(words, 1);
    const auto time = ParseLocalTime(text);
    if (!time) return Error("clock needs a local time YYYY-MM-DD HH:MM:SS, not \"" + text + "\"");
    program_.SetLocalTime(*time);
}

void ScriptRunner::Wait(const std::vector<ScriptToken>& words) {
    // A wrong number of words and an unreadable number both end as an empty value, so one message
    // covers both.
    const std::optional<double> seconds = words.size() == 2 ? ParseScriptSeconds(words[1].text) : std::nullopt;
    if (!seconds) return Error("wait needs a number of seconds, e.g. wait 1.5");
    if (*seconds > kLongestWaitSeconds) return Error("wait: at most 604800 seconds (a week) at a time");
    // Rounded rather than cut off, because decimal fractions are not exact in binary: 1.005 times
    // 1000 comes out just below 1005, and a plain cast would wait 1004 ms.
    program_.Wait(static_cast<std::int64_t>(std::llround(*seconds * 1000.0)));
}

void ScriptRunner::Settle(const std::vector<ScriptToken>& words) {
    // The default when no number is given; the warning below spells it out as "30", so the two
    // must change together.
    std::optional<double> seconds = 30.0;
    if (words.size() > 2) return Error("settle takes at most one number of seconds, e.g. settle 10");
    if (words.size() == 2) seconds = ParseScriptSeconds(words[1].text);
    if (!seconds) return Error("settle needs a number of seconds, e.g. settle 10");
    // Real seconds: a settle is bounded as a wait is.
    if (*seconds > kLongestWaitSeconds) return Error("settle: at most 604800 seconds (a week) at a time");
    if (!program_.Settle(static_cast<std::int64_t>(std::llround(*seconds * 1000.0)))) {
        const std::string shown = words.size() == 2 ? words[1].text : std::string("30");
        transcript_.Warning("settle: the senders were still at work after " + shown + " seconds");
    }
}

void ScriptRunner::Read(const std::vector<ScriptToken>& words) {
    if (words.size() < 2) return Error("read needs at least one TAG (a quoted six-bit text or hex:BYTES)");
    std::vector<std::vector<std::uint8_t>> tags;
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::vector<std::uint8_t> bytes;
        // Every tag is parsed before the trigger is pulled, so one bad tag refuses the whole
        // command and nothing is read.
        if (auto fault = ParseTagArgument(words[i], bytes)) return Error("read: " + *fault);
        tags.push_back(std::move(bytes));
    }
    const ReadOutcome outcome = program_.Read(std::move(tags));
    // Each check compares one stage with the stage before it, so a loss is reported only where it
    // happened. With 5 offered, 5 read and 3 queued, only the queue warning appears, with 2
    // dropped; with 3 offered and none read, only this one does.
    if (outcome.read < outcome.offered) {
        transcript_.Warning("the reader read " + std::to_string(outcome.read) + " of " +
                            std::to_string(outcome.offered) +
                            " tag(s): the trigger press was refused or the inventory failed");
    }
    if (outcome.queued < outcome.read) {
        transcript_.Warning("the raw-read queue was full: " + std::to_string(outcome.read - outcome.queued) +
                            " read(s) were dropped");
    }
    if (!outcome.handled) transcript_.Warning("the program did not handle every read within 10 seconds");
}

void ScriptRunner::Trigger(const std::vector<ScriptToken>& words) {
    if (words.size() != 2 || (words[1].text != "down" && words[1].text != "up")) {
        return Error("trigger needs down or up");
    }
    program_.Trigger(words[1].text == "down");
}

void ScriptRunner::Scan(const std::vector<ScriptToken>& words) {
    if (words.size() != 2 || words[1].text.empty()) return Error("scan needs one LABEL (in quotes when it has blanks)");
    const ScanOutcome outcome = program_.Scan(words[1].text);
    // A scan that never started has read nothing either, so this case comes first and gives a
    // single warning.
    if (!outcome.started) {
        transcript_.Warning("no scan started: the RF reader is reading or the scanner is not there");
    } else if (!outcome.read) {
        transcript_.Warning("the scanner did not read the label");
    }
}

// Names must match exactly, including case. Space and F13 share code 0x7C, so the program cannot
// tell them apart.
void ScriptRunner::Key(const std::vector<ScriptToken>& words) {
    // The keys of the handheld that drive its devices.
    struct NamedKey {
        const char* name;
        int virtualKey;
    };
    // Space is the desktop's trigger key, as the window has it.
    static constexpr NamedKey kKeys[] = {{"Enter", 0x0D}, {"F13", 0x7C}, {"F15", 0x7E}, {"Space", 0x7C}};
    if (words.size() != 3 || (words[2].text != "down" && words[2].text != "up")) {
        return Error("key needs a NAME (Enter, F13, F15, Space) and down or up");
    }
    for (const NamedKey& key : kKeys) {
        if (words[1].text != key.name) continue;
        (void)program_.Key(key.virtualKey, words[2].text == "down");
        return;
    }
    Error("the key \"" + words[1].text + "\" is not available yet in this program");
}

void ScriptRunner::Heading(const std::vector<ScriptToken>& words) {
    if (words.size() != 2) return Error("heading needs DEGREES (0 to 359) or none");
    // Left empty for "none", which the program takes as no heading; 0 is a real heading and
    // differs from it.
    std::optional<int> degrees;
    if (words[1].text != "none") {
        const std::optional<int> value = ParseScriptInt(words[1].text);
        // 360 is refused: the full circle is written as 0.
        if (!value || *value < 0 || *value > 359) {
            return Error("heading needs DEGREES (0 to 359) or none, not \"" + words[1].text + "\"");
        }
        degrees = *value;
    }
    if (!program_.SetCompassHeading(degrees)) Error("this program has no compass");
}

void ScriptRunner::Answer(const std::vector<ScriptToken>& words) {
    if (words.size() != 2 || words[1].text.empty()) {
        return Error("answer needs one BUTTON (Yes, No, OK, Cancel or a dialog button's text in quotes)");
    }
    // The text is not compared with any button here. The answer has to be queued before the
    // command that opens its box, and one left over shows in the warning at the end of Run.
    program_.Shell().Script().QueueAnswer(words[1].text);
}

void ScriptRunner::Fill(const std::vector<ScriptToken>& words) {
    // There is no upper limit on the words, since FillValue makes the value from the whole list.
    if (words.size() < 3 || words[1].text.empty()) return Error("fill needs a LABEL and a VALUE");
    program_.Shell().Script().QueueFill(words[1].text, FillValue(words));
}

void ScriptRunner::Menu(const std::vector<ScriptToken>& words) {
    const std::optional<int> parsed = words.size() == 2 ? ParseScriptInt(words[1].text) : std::nullopt;
    if (!parsed) return Error("menu needs a command ID (a number)");
    const int id = *parsed;
    // Caught before RunMenuCommand because this command can end the program, and the runner must
    // then stop. If the question is not answered Yes, the script goes on with its next line.
    if (id == program::menu::kQuit) {
        // Quit from the menu asks its question like any other box: the script answers it.
        if (program_.QuitCommand(false)) quitted_ = true;
        return;
    }
    if (!program_.RunMenuCommand(id)) Error("menu command " + words[1].text + " is not available yet in this program");
}

void ScriptRunner::Tap(const std::vector<ScriptToken>& words) {
    // A wrong word count leaves both values empty, so "tap 120" gives the same message as a
    // coordinate that is no number.
    const std::optional<int> x = words.size() == 3 ? ParseScriptInt(words[1].text) : std::nullopt;
    const std::optional<int> y = words.size() == 3 ? ParseScriptInt(words[2].text) : std::nullopt;
    if (!x || !y) return Error("tap needs X and Y in client pixels, e.g. tap 120 150");
    (void)program_.Tap(*x, *y);
}

void ScriptRunner::State(const std::vector<ScriptToken>& words) {
    if (words.size() != 1) return Error("state takes no arguments");
    transcript_.State(program_.State());
}

void ScriptRunner::Quit(const std::vector<ScriptToken>& words) {
    if (words.size() != 1) return Error("quit takes no arguments");
    // Passing true answers the question without taking from the queue, so answers queued earlier
    // stay there and are reported as unused.
    if (program_.QuitCommand(true)) quitted_ = true;
}

}  // namespace app
