#include "app/reader/transcript.h"

#include <algorithm>
#include <string>

namespace app {

namespace {

JsonArray ButtonNames(platform::BoxButtons buttons) {
    JsonArray names;
    const std::string_view all = platform::BoxButtonsName(buttons);
    std::size_t start = 0;
    // Cuts a comma-separated name into its parts. For "Yes,No" the parts end at 3 and 6, and start
    // then becomes 7, past the size, which ends the loop. With < instead of <=, an empty last part
    // would be lost.
    while (start <= all.size()) {
        const std::size_t comma = all.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? all.size() : comma;
        names.String(all.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

}  // namespace

void Transcript::Write(std::string_view event, const JsonObject& members) {
    // The event key goes first so that a reader can dispatch on the line's start.
    const std::string membersText = members.Text();
    std::string line = "{\"event\":";
    AppendJsonString(line, event);
    if (membersText.size() > 2) {
        line += ',';
        line.append(membersText, 1, std::string::npos);
    } else {
        line += '}';
    }
    line += '\n';
    platform::MutexLock lock(mutex_);
    out_ << line;
    out_.flush();
}

void Transcript::Box(const platform::QueuedAnswerShell::Box& box) {
    Write("box", JsonObject()
                     .String("caption", box.caption)
                     .String("text", box.text)
                     .Array("buttons", ButtonNames(box.buttons))
                     .String("answer", platform::BoxResultName(box.answer))
                     .Bool("default", box.defaulted));
    if (!box.unmatched.empty()) {
        Warning("the answer \"" + box.unmatched + "\" names no button of the box \"" + box.caption +
                "\"; its first button was taken");
    }
}

void Transcript::Dialog(const platform::QueuedAnswerShell::Dialog& dialog) {
    const platform::DialogRequest& request = dialog.request;
    JsonArray controls;
    for (const platform::DialogControl& control : dialog.result.controls) {
        bool password = control.password;
        const std::vector<std::string>* choices = nullptr;
        for (const platform::DialogControl& shown : request.controls) {
            if (shown.label != control.label) continue;
            password = password || shown.password;
            if (!shown.choices.empty()) choices = &shown.choices;
        }
        // A password field's value is never printed, as the data dump does not print it.
        JsonObject entry;
        entry.String("label", control.label)
            .String("value", password && !control.value.empty() ? std::string_view("***") : control.value);
        if (choices) entry.StringArray("choices", *choices);
        controls.Object(entry);
    }
    JsonObject members;
    members.String("name", request.name);
    if (!request.title.empty()) members.String("title", request.title);
    members.String("answer", dialog.result.button).Bool("default", dialog.defaulted).Array("controls", controls);
    Write("dialog", members);

    const std::string& answer = dialog.result.button;
    bool known = std::find(request.buttons.begin(), request.buttons.end(), answer) != request.buttons.end() &&
                 std::find(request.disabledButtons.begin(), request.disabledButtons.end(), answer) ==
                     request.disabledButtons.end();
    for (const platform::DialogControl& control : request.controls) {
        if (control.answersOnChoice && control.label == answer) known = true;
    }
    if (!dialog.defaulted && !known) {
        Warning("the answer \"" + answer + "\" names no button of the dialog \"" + request.name +
                "\" that can be pressed");
    }
}

void Transcript::Screen(int screen) { Write("screen", JsonObject().Number("screen", screen)); }

void Transcript::Popup(const std::vector<std::string>& items) {
    Write("popup", JsonObject().StringArray("items", items));
}

// Shares both the event name and the member key with Screen; a reader tells them apart by the
// value, a string here and a number there.
void Transcript::ReadScreen(std::string_view name) { Write("screen", JsonObject().String("screen", name)); }

void Transcript::Sound(std::string_view name) { Write("sound", JsonObject().String("name", name)); }

void Transcript::State(const JsonObject& members) { Write("state", members); }

void Transcript::Warning(std::string_view text) { Write("warning", JsonObject().String("text", text)); }

void Transcript::Error(std::string_view text) { Write("error", JsonObject().String("text", text)); }

}  // namespace app
