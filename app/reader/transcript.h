#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include "app/common/json_text.h"
#include "platform/mutex.h"
#include "platform/queued_answer_shell.h"

namespace app {

// The headless run's transcript: everything the program shows or does that a person would notice, one JSON
// object per line with its "event" key first. Each line is written and flushed whole under a lock, so lines
// from several threads never interleave. The stream must outlive the transcript.
class Transcript {
  public:
    explicit Transcript(std::ostream& out) : out_(out) {}

    // "box": caption, text, buttons, answer, default. An answer that named no button of the box also gives
    // a warning line, since the script meant something else.
    void Box(const platform::QueuedAnswerShell::Box& box);
    // "dialog": name, answer, default, controls (label, value and choices; the value of a password field
    // as "***", or "" when it is empty).
    void Dialog(const platform::QueuedAnswerShell::Dialog& dialog);
    // "screen": the status screen number.
    void Screen(int screen);
    // "popup": the items of a pop-up menu a tap opened (separators left out).
    void Popup(const std::vector<std::string>& items);
    // "screen": the read display's name ("Reading Tag", "No Tag Read") shown in place of the screen.
    void ReadScreen(std::string_view name);
    // "sound": the sound's name as the program plays it.
    void Sound(std::string_view name);
    // "state": the members of the state object (everything after "event").
    void State(const JsonObject& members);
    void Warning(std::string_view text);
    void Error(std::string_view text);

  private:
    void Write(std::string_view event, const JsonObject& members);

    platform::Mutex mutex_;
    std::ostream& out_ GUARDED_BY(mutex_);
};

}  // namespace app
