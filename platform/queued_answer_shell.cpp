#include "platform/queued_answer_shell.h"

namespace platform {

namespace {

// The order matters: MessageBox takes the first entry as the default button.
std::vector<BoxResult> ButtonsOf(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::Ok:
            return {BoxResult::Ok};
        case BoxButtons::OkCancel:
            return {BoxResult::Ok, BoxResult::Cancel};
        case BoxButtons::YesNo:
            return {BoxResult::Yes, BoxResult::No};
        case BoxButtons::YesNoCancel:
            return {BoxResult::Yes, BoxResult::No, BoxResult::Cancel};
        case BoxButtons::RetryCancel:
            return {BoxResult::Retry, BoxResult::Cancel};
    }
    return {BoxResult::Ok};
}

}  // namespace

void QueuedAnswerShell::QueueAnswer(BoxResult answer) { QueueAnswer(std::string(BoxResultName(answer))); }

void QueuedAnswerShell::QueueAnswer(std::string button) {
    platform::MutexLock lock(mutex_);
    answers_.push_back(Answer{std::move(button), std::move(pendingFills_)});
    pendingFills_.clear();
}

void QueuedAnswerShell::QueueFill(std::string label, std::string value) {
    platform::MutexLock lock(mutex_);
    pendingFills_.emplace_back(std::move(label), std::move(value));
}

std::size_t QueuedAnswerShell::PendingAnswers() const {
    platform::MutexLock lock(mutex_);
    return answers_.size();
}

BoxResult QueuedAnswerShell::MessageBox(std::string_view text, std::string_view caption, BoxButtons buttons,
                                        BoxIcon icon) {
    Box box;
    {
        platform::MutexLock lock(mutex_);
        const std::vector<BoxResult> choices = ButtonsOf(buttons);
        box = Box{std::string(text), std::string(caption), buttons, icon, choices.front(), true, {}};
        if (!answers_.empty()) {
            const std::string wanted = answers_.front().button;
            answers_.pop_front();
            box.unmatched = wanted;
            for (BoxResult choice : choices) {
                if (BoxResultName(choice) == wanted) {
                    box.answer = choice;
                    box.defaulted = false;
                    box.unmatched.clear();
                }
            }
        }
    }
    if (observer_.box) observer_.box(box);
    return box.answer;
}

void QueuedAnswerShell::Repaint() {
    if (observer_.repaint) observer_.repaint();
}

void QueuedAnswerShell::SetCurrentScreen(int screen) {
    // The exchange yields the old number in one atomic step, so setting the screen already shown
    // is not reported.
    const int old = currentScreen_.exchange(screen);
    if (observer_.screen && old != screen) observer_.screen(screen);
}

DialogResult QueuedAnswerShell::RunDialog(const DialogRequest& request) {
    Dialog dialog{request, DialogResult{request.DefaultButton(), request.controls}, true};
    {
        platform::MutexLock lock(mutex_);
        std::vector<std::pair<std::string, std::string>> fills;
        if (!answers_.empty()) {
            Answer answer = std::move(answers_.front());
            answers_.pop_front();
            fills = std::move(answer.fills);
            if (!answer.button.empty()) {
                dialog.result.button = answer.button;
                dialog.defaulted = false;
            }
        } else {
            fills = std::move(pendingFills_);
            pendingFills_.clear();
        }
        for (const auto& [label, value] : fills) {
            for (DialogControl& control : dialog.result.controls) {
                if (control.label == label) control.value = value;
            }
        }
    }
    if (observer_.dialog) observer_.dialog(dialog);
    return dialog.result;
}

}  // namespace platform
