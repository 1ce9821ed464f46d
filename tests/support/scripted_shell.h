#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/queued_answer_shell.h"
#include "platform/shell.h"

namespace testsupport {

// The product's queued-answer shell with a record of everything it showed: every box and dialog with the
// answer it took, and the repaint requests, for a test to look at afterwards. Answers are queued and taken
// exactly as the headless program takes them. Safe to use from several threads.
class ScriptedShell final : public platform::Shell {
  public:
    using Box = platform::QueuedAnswerShell::Box;
    using Dialog = platform::QueuedAnswerShell::Dialog;
    using Observer = platform::QueuedAnswerShell::Observer;

    ScriptedShell();

    void QueueAnswer(platform::BoxResult answer) { answers_.QueueAnswer(answer); }
    void QueueAnswer(std::string button) { answers_.QueueAnswer(std::move(button)); }
    void QueueFill(std::string label, std::string value) { answers_.QueueFill(std::move(label), std::move(value)); }
    std::size_t PendingAnswers() const { return answers_.PendingAnswers(); }
    // Also told of every event, after it is recorded.
    void SetObserver(Observer observer);

    std::vector<Box> Boxes() const;
    std::optional<Box> LastBox() const;
    std::vector<Dialog> Dialogs() const;
    void ClearBoxes();
    int RepaintCount() const { return repaints_.load(); }

    platform::BoxResult MessageBox(std::string_view text, std::string_view caption, platform::BoxButtons buttons,
                                   platform::BoxIcon icon) override {
        return answers_.MessageBox(text, caption, buttons, icon);
    }
    void Repaint() override { answers_.Repaint(); }
    int CurrentScreen() const override { return answers_.CurrentScreen(); }
    void SetCurrentScreen(int screen) override { answers_.SetCurrentScreen(screen); }
    platform::DialogResult RunDialog(const platform::DialogRequest& request) override {
        return answers_.RunDialog(request);
    }

  private:
    Observer Recorder();
    Observer Observed() const;

    mutable std::mutex mutex_;
    std::vector<Box> boxes_;
    std::vector<Dialog> dialogs_;
    Observer observer_;
    std::atomic<int> repaints_{0};
    platform::QueuedAnswerShell answers_{Recorder()};  // last: its observer records into the members above
};

}  // namespace testsupport
