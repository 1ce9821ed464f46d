#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/mutex.h"
#include "platform/shell.h"

namespace platform {

// The shell of a run without a screen (the headless program, the command-line tools): every box and dialog
// is answered from one queue of scripted answers, in order, and reported to the observer; nothing is kept.
// An answer is a button text ("Yes", "No", "OK", "Cancel", or a dialog button such as "Send"); fills queued
// before an answer set the controls of the dialog that answer closes. A box or dialog with no queued answer
// takes its default button (a box's first; a dialog's DialogRequest::DefaultButton) and is marked as defaulted; an
// answer that names no button of the box is used up and the first button taken (marked defaulted, with the answer kept
// in `unmatched`). Safe to use from several threads; the observer, fixed at construction, is called outside the lock.
class QueuedAnswerShell final : public Shell {
  public:
    struct Box {
        std::string text;
        std::string caption;
        BoxButtons buttons;
        BoxIcon icon;
        BoxResult answer;
        bool defaulted;
        std::string unmatched;
    };
    struct Dialog {
        DialogRequest request;
        DialogResult result;
        bool defaulted;
    };
    // Called for every box, dialog, screen change and repaint request as it happens (a headless run prints
    // them). Any member may be empty.
    struct Observer {
        std::function<void(const Box&)> box;
        std::function<void(const Dialog&)> dialog;
        std::function<void(int)> screen;
        std::function<void()> repaint;
    };

    QueuedAnswerShell() = default;
    explicit QueuedAnswerShell(Observer observer) : observer_(std::move(observer)) {}

    void QueueAnswer(BoxResult answer);
    void QueueAnswer(std::string button);
    // A control value for the dialog closed by the next queued answer (or the next dialog that opens).
    void QueueFill(std::string label, std::string value);
    std::size_t PendingAnswers() const;

    BoxResult MessageBox(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) override;
    void Repaint() override;
    int CurrentScreen() const override { return currentScreen_.load(); }
    void SetCurrentScreen(int screen) override;
    DialogResult RunDialog(const DialogRequest& request) override;

  private:
    struct Answer {
        std::string button;  // empty: fills only, no button chosen
        std::vector<std::pair<std::string, std::string>> fills;
    };

    const Observer observer_{};
    mutable platform::Mutex mutex_;
    std::deque<Answer> answers_ GUARDED_BY(mutex_);
    std::vector<std::pair<std::string, std::string>> pendingFills_ GUARDED_BY(mutex_);
    std::atomic<int> currentScreen_{0};
};

}  // namespace platform
