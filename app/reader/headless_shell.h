#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/mutex.h"
#include "platform/queued_answer_shell.h"
#include "platform/sound.h"

namespace app {

// The shell of a headless run: the script's scripted shell, plus one answer that a command gives for the
// box it opens itself (the quit command answers its own question Yes without using the script's queued
// answers). Every box, dialog and screen change goes to the observer. Safe to use from several threads.
class HeadlessShell final : public platform::Shell {
  public:
    // error: where ReportError goes (the transcript's error event); none: a box as anywhere else.
    explicit HeadlessShell(platform::QueuedAnswerShell::Observer observer,
                           std::function<void(std::string_view)> error = {})
        : script_(observer), observer_(std::move(observer)), error_(std::move(error)) {}

    platform::QueuedAnswerShell& Script() { return script_; }
    const platform::QueuedAnswerShell& Script() const { return script_; }

    // The next message box takes this answer (when it is one of its buttons) instead of a queued one.
    void AnswerNextBoxWith(platform::BoxResult answer);

    platform::BoxResult MessageBox(std::string_view text, std::string_view caption, platform::BoxButtons buttons,
                                   platform::BoxIcon icon) override;
    void Repaint() override { script_.Repaint(); }
    int CurrentScreen() const override { return script_.CurrentScreen(); }
    void SetCurrentScreen(int screen) override { script_.SetCurrentScreen(screen); }
    platform::DialogResult RunDialog(const platform::DialogRequest& request) override {
        return script_.RunDialog(request);
    }
    void ReportError(std::string_view text, std::string_view caption) override {
        if (!error_) return platform::Shell::ReportError(text, caption);
        error_(text);
    }

  private:
    platform::QueuedAnswerShell script_;
    const platform::QueuedAnswerShell::Observer observer_;
    const std::function<void(std::string_view)> error_;
    mutable platform::Mutex mutex_;
    std::optional<platform::BoxResult> nextAnswer_ GUARDED_BY(mutex_);
};

// The sound of a headless run: nothing plays, each sound is reported to the callback.
class HeadlessSound final : public platform::Sound {
  public:
    explicit HeadlessSound(std::function<void(std::string_view)> played) : played_(std::move(played)) {}
    void PlaySync(std::string_view name) override {
        if (played_) played_(name);
    }

  private:
    std::function<void(std::string_view)> played_;
};

}  // namespace app
