/*
 * Records what the queued-answer shell reports through the observer Recorder builds for it at
 * construction. Boxes and dialogs are stored under the mutex and repaints counted, then the event
 * goes on to the test's own observer; screen events are only passed on.
 */
#include "tests/support/scripted_shell.h"

#include <utility>

namespace testsupport {

ScriptedShell::ScriptedShell() = default;

ScriptedShell::Observer ScriptedShell::Recorder() {
    Observer record;
    record.box = [this](const Box& box) {
        {
            std::lock_guard lock(mutex_);
            boxes_.push_back(box);
        }
        if (const Observer told = Observed(); told.box) told.box(box);
    };
    record.dialog = [this](const Dialog& dialog) {
        {
            std::lock_guard lock(mutex_);
            dialogs_.push_back(dialog);
        }
        if (const Observer told = Observed(); told.dialog) told.dialog(dialog);
    };
    record.screen = [this](int screen) {
        if (const Observer told = Observed(); told.screen) told.screen(screen);
    };
    record.repaint = [this] {
        repaints_.fetch_add(1);
        if (const Observer told = Observed(); told.repaint) told.repaint();
    };
    return record;
}

void ScriptedShell::SetObserver(Observer observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

// Returns a copy, so a SetObserver during a callback cannot destroy the function being run.
ScriptedShell::Observer ScriptedShell::Observed() const {
    std::lock_guard lock(mutex_);
    return observer_;
}

std::vector<ScriptedShell::Box> ScriptedShell::Boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}

std::optional<ScriptedShell::Box> ScriptedShell::LastBox() const {
    std::lock_guard lock(mutex_);
    if (boxes_.empty()) return std::nullopt;
    return boxes_.back();
}

std::vector<ScriptedShell::Dialog> ScriptedShell::Dialogs() const {
    std::lock_guard lock(mutex_);
    return dialogs_;
}

// The repaint count and queued answers stay.
void ScriptedShell::ClearBoxes() {
    std::lock_guard lock(mutex_);
    boxes_.clear();
    dialogs_.clear();
}

}  // namespace testsupport
