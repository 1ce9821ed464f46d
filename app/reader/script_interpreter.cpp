#include "app/reader/script_interpreter.h"

#include <cmath>

#include "app/reader/local_time_text.h"
#include "app/reader/script_numbers.h"
#include "app/reader/tag_argument.h"

namespace app {

namespace {

// A wait longer than a week is almost surely a typo (and would tick for minutes headless).
constexpr double kLongestWaitSeconds = 7 * 24 * 3600.0;
constexpr double kDefaultSettleSeconds = 30.0;

std::string Joined(const std::vector<ScriptToken>& words, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (i > from) text += ' ';
        text += words[i].text;
    }
    return text;
}

std::int64_t Milliseconds(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * 1000.0)); }

bool IsDownOrUp(const ScriptToken& word) { return word.text == "down" || word.text == "up"; }

}  // namespace

std::string MenuCommandNotAvailable(std::string_view id) {
    return "menu command " + std::string(id) + " is not available in this edition of the program";
}

void ScriptInterpreter::Run(std::string_view line, const LineDone& done) {
    Words words;
    if (const platform::Status fault = TokenizeScriptLine(line, words); !fault.ok()) {
        return done("", CommandResult::Failed(std::string(fault.message())));
    }
    if (words.empty()) return done("", CommandResult{});
    const std::string name = words[0].text;
    Command(words, [done, name](CommandResult result) { done(name, std::move(result)); });
}

void ScriptInterpreter::Command(const Words& words, CommandDone done) {
    using Step = void (ScriptInterpreter::*)(const Words&, CommandDone);
    static constexpr std::pair<std::string_view, Step> kCommands[] = {
        {"clock", &ScriptInterpreter::Clock},     {"wait", &ScriptInterpreter::Wait},
        {"settle", &ScriptInterpreter::Settle},   {"read", &ScriptInterpreter::Read},
        {"trigger", &ScriptInterpreter::Trigger}, {"scan", &ScriptInterpreter::Scan},
        {"key", &ScriptInterpreter::Key},         {"heading", &ScriptInterpreter::Heading},
        {"answer", &ScriptInterpreter::Answer},   {"fill", &ScriptInterpreter::Fill},
        {"menu", &ScriptInterpreter::Menu},       {"tap", &ScriptInterpreter::Tap},
        {"state", &ScriptInterpreter::State},     {"screenshot", &ScriptInterpreter::Screenshot},
        {"quit", &ScriptInterpreter::Quit},
    };
    for (const auto& [name, step] : kCommands) {
        if (words[0].text == name) return (this->*step)(words, std::move(done));
    }
    done(CommandResult::Failed("unknown command \"" + words[0].text + "\""));
}

void ScriptInterpreter::Clock(const Words& words, CommandDone done) {
    // "clock 2025-03-21 09:05:03", or the date and time given as one quoted text.
    const std::string text = Joined(words, 1);
    const auto time = ParseLocalTime(text);
    if (!time) {
        return done(CommandResult::Failed("clock needs a local time YYYY-MM-DD HH:MM:SS, not \"" + text + "\""));
    }
    frontEnd_.Clock(*time, std::move(done));
}

void ScriptInterpreter::Wait(const Words& words, CommandDone done) {
    const std::optional<double> seconds = words.size() == 2 ? ParseScriptSeconds(words[1].text) : std::nullopt;
    if (!seconds) return done(CommandResult::Failed("wait needs a number of seconds, e.g. wait 1.5"));
    if (*seconds > kLongestWaitSeconds) {
        return done(CommandResult::Failed("wait: at most 604800 seconds (a week) at a time"));
    }
    frontEnd_.Wait(Milliseconds(*seconds), std::move(done));
}

void ScriptInterpreter::Settle(const Words& words, CommandDone done) {
    if (words.size() > 2) {
        return done(CommandResult::Failed("settle takes at most one number of seconds, e.g. settle 10"));
    }
    const std::optional<double> seconds =
        words.size() == 2 ? ParseScriptSeconds(words[1].text) : std::optional<double>(kDefaultSettleSeconds);
    if (!seconds) return done(CommandResult::Failed("settle needs a number of seconds, e.g. settle 10"));
    // Real seconds: a settle is bounded as a wait is.
    if (*seconds > kLongestWaitSeconds) {
        return done(CommandResult::Failed("settle: at most 604800 seconds (a week) at a time"));
    }
    frontEnd_.Settle(Milliseconds(*seconds), words.size() == 2 ? words[1].text : std::string("30"), std::move(done));
}

void ScriptInterpreter::Read(const Words& words, CommandDone done) {
    if (words.size() < 2) {
        return done(CommandResult::Failed("read needs at least one TAG (a quoted six-bit text or hex:BYTES)"));
    }
    ScriptFrontEnd::Tags tags;
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::vector<std::uint8_t> bytes;
        if (const platform::Status fault = ParseTagArgument(words[i], bytes); !fault.ok()) {
            return done(CommandResult::Failed("read: " + std::string(fault.message())));
        }
        tags.push_back(std::move(bytes));
    }
    frontEnd_.Read(std::move(tags), std::move(done));
}

void ScriptInterpreter::Trigger(const Words& words, CommandDone done) {
    if (words.size() != 2 || !IsDownOrUp(words[1])) return done(CommandResult::Failed("trigger needs down or up"));
    frontEnd_.Trigger(words[1].text == "down", std::move(done));
}

void ScriptInterpreter::Scan(const Words& words, CommandDone done) {
    if (words.size() != 2 || words[1].text.empty()) {
        return done(CommandResult::Failed("scan needs one LABEL (in quotes when it has blanks)"));
    }
    frontEnd_.Scan(words[1].text, std::move(done));
}

void ScriptInterpreter::Key(const Words& words, CommandDone done) {
    if (words.size() != 3 || !IsDownOrUp(words[2])) {
        return done(CommandResult::Failed("key needs a NAME (Enter, F13, F15, Space) and down or up"));
    }
    for (const std::string_view name : kScriptKeyNames) {
        if (words[1].text == name) return frontEnd_.Key(words[1].text, words[2].text == "down", std::move(done));
    }
    done(CommandResult::Failed("the key \"" + words[1].text +
                               "\" is not a key of the handheld (Enter, F13, F15, Space)"));
}

void ScriptInterpreter::Heading(const Words& words, CommandDone done) {
    if (words.size() != 2) return done(CommandResult::Failed("heading needs DEGREES (0 to 359) or none"));
    std::optional<int> degrees;
    if (words[1].text != "none") {
        const std::optional<int> value = ParseScriptInt(words[1].text);
        if (!value || *value < 0 || *value > 359) {
            return done(
                CommandResult::Failed("heading needs DEGREES (0 to 359) or none, not \"" + words[1].text + "\""));
        }
        degrees = *value;
    }
    frontEnd_.Heading(degrees, std::move(done));
}

void ScriptInterpreter::Answer(const Words& words, CommandDone done) {
    if (words.size() != 2 || words[1].text.empty()) {
        return done(
            CommandResult::Failed("answer needs one BUTTON (Yes, No, OK, Cancel or a dialog button's text in quotes)"));
    }
    frontEnd_.Answer(words[1].text, std::move(done));
}

void ScriptInterpreter::Fill(const Words& words, CommandDone done) {
    if (words.size() < 3 || words[1].text.empty()) return done(CommandResult::Failed("fill needs a LABEL and a VALUE"));
    frontEnd_.Fill(words[1].text, FillValue(words), std::move(done));
}

void ScriptInterpreter::Menu(const Words& words, CommandDone done) {
    const std::optional<int> id = words.size() == 2 ? ParseScriptInt(words[1].text) : std::nullopt;
    if (!id) return done(CommandResult::Failed("menu needs a command ID (a number)"));
    frontEnd_.Menu(*id, std::move(done));
}

void ScriptInterpreter::Tap(const Words& words, CommandDone done) {
    const std::optional<int> x = words.size() == 3 ? ParseScriptInt(words[1].text) : std::nullopt;
    const std::optional<int> y = words.size() == 3 ? ParseScriptInt(words[2].text) : std::nullopt;
    if (!x || !y) return done(CommandResult::Failed("tap needs X and Y in client pixels, e.g. tap 120 150"));
    frontEnd_.Tap(*x, *y, std::move(done));
}

void ScriptInterpreter::State(const Words& words, CommandDone done) {
    if (words.size() != 1) return done(CommandResult::Failed("state takes no arguments"));
    frontEnd_.State(std::move(done));
}

void ScriptInterpreter::Screenshot(const Words& words, CommandDone done) {
    if (words.size() != 2 || words[1].text.empty()) return done(CommandResult::Failed("screenshot needs a PATH"));
    frontEnd_.Screenshot(words[1].text, std::move(done));
}

void ScriptInterpreter::Quit(const Words& words, CommandDone done) {
    if (words.size() != 1) return done(CommandResult::Failed("quit takes no arguments"));
    frontEnd_.Quit(std::move(done));
}

}  // namespace app
