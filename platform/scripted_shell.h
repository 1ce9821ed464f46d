#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace platform {

// A shell for tests and headless runs: records every box and answers from a queue of scripted answers.
// A box with no queued answer takes its first button (OK, Yes or Retry) and is marked as defaulted.
// Safe to use from several threads.
class ScriptedShell final : public Shell {
  public:
    struct Box {
        std::string text;
        std::string caption;
        BoxButtons buttons;
        BoxIcon icon;
        BoxResult answer;
        bool defaulted;
    };

    void QueueAnswer(BoxResult answer);
    std::size_t PendingAnswers() const;
    std::vector<Box> Boxes() const;
    std::optional<Box> LastBox() const;
    void ClearBoxes();
    int RepaintCount() const { return repaints_.load(); }

    BoxResult MessageBox(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) override;
    void Repaint() override;
    int CurrentScreen() const override { return currentScreen_.load(); }
    void SetCurrentScreen(int screen) override { currentScreen_.store(screen); }

  private:
    mutable std::mutex mutex_;
    std::deque<BoxResult> answers_;
    std::vector<Box> boxes_;
    std::atomic<int> repaints_{0};
    std::atomic<int> currentScreen_{0};
};

}  // namespace platform
