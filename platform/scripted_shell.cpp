/*
 * Answers each box from a queue, or with its first button when the queue is empty, and records it
 * for later inspection. The queue and the record share one mutex, while the repaint count and
 * screen number are atomics outside it.
 */
#include "platform/scripted_shell.h"

namespace platform {

namespace {
BoxResult FirstButton(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::YesNo:
        case BoxButtons::YesNoCancel:
            return BoxResult::Yes;
        case BoxButtons::RetryCancel:
            return BoxResult::Retry;
        case BoxButtons::Ok:
        case BoxButtons::OkCancel:
            break;
    }
    return BoxResult::Ok;
}
}  // namespace

void ScriptedShell::QueueAnswer(BoxResult answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

std::size_t ScriptedShell::PendingAnswers() const {
    std::lock_guard lock(mutex_);
    return answers_.size();
}

std::vector<ScriptedShell::Box> ScriptedShell::Boxes() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can read it while other threads add boxes.
    return boxes_;
}

std::optional<ScriptedShell::Box> ScriptedShell::LastBox() const {
    std::lock_guard lock(mutex_);
    if (boxes_.empty()) return std::nullopt;
    return boxes_.back();
}

void ScriptedShell::ClearBoxes() {
    std::lock_guard lock(mutex_);
    boxes_.clear();
}

BoxResult ScriptedShell::MessageBox(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) {
    std::lock_guard lock(mutex_);
    Box box{std::string(text), std::string(caption), buttons, icon, FirstButton(buttons), true};
    if (!answers_.empty()) {
        // The answer is not checked against the buttons: a queued Cancel is returned even for a
        // YesNo box.
        box.answer = answers_.front();
        box.defaulted = false;
        answers_.pop_front();
    }
    // Recorded under the same lock that took the answer, so boxes_ keeps the order in which
    // answers were used.
    boxes_.push_back(box);
    return box.answer;
}

void ScriptedShell::Repaint() { repaints_.fetch_add(1); }

}  // namespace platform
