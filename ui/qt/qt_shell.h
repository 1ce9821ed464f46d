#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/mutex.h"
#include "platform/queued_answer_shell.h"
#include "platform/shell.h"
#include "ui/qt/thread_mailbox.h"

class QMessageBox;
class QWidget;

namespace ui {

class FormDialog;

// The Shell port on the real window: message boxes with their captions, icons and buttons, modal to the
// window; dialogs drawn from their descriptions (FormDialog); repaint requests; the current screen number.
//
// Threads: the object lives on the user-interface thread. MessageBox and Repaint may be called from any
// thread: a worker's box is handed to the user-interface thread and the worker waits for the answer (or
// gets the box's first button once the window is shutting down); RunDialog is for the user-interface thread.
//
// Dialogs shown again: after a button press a dialog's window stays up (greyed) until the logic shows a
// dialog of the same name again, which updates that window in place, or until the command that opened it
// ends (EndCommand), which closes it. Boxes open over the topmost such window.
//
// Automation (the control socket): answers and control values for the box or dialog open now, or queued for
// the next ones in order, as the scripted shell takes them.
class QtShell final : public QObject, public platform::Shell {
  public:
    // owner: the main window (boxes and dialogs are modal to it); scale: the window's drawing scale.
    QtShell(QWidget* owner, int scale);
    ~QtShell() override;

    // The window the boxes and dialogs belong to (set once the main window exists).
    void SetOwner(QWidget* owner) { owner_ = owner; }
    void SetRepaintCallback(std::function<void()> repaint) { repaint_ = std::move(repaint); }
    void SetObserver(platform::QueuedAnswerShell::Observer observer);
    // Told when a box ("box", caption, text) or a dialog ("dialog", name, "") opens, before it waits for its
    // answer (user-interface thread).
    using OpenedCallback =
        std::function<void(const std::string& kind, const std::string& caption, const std::string& text)>;
    void SetOpenedCallback(OpenedCallback opened) { opened_ = std::move(opened); }

    platform::BoxResult MessageBox(std::string_view text, std::string_view caption, platform::BoxButtons buttons,
                                   platform::BoxIcon icon) override;
    void Repaint() override;
    void BringToForeground() override;
    int CurrentScreen() const override { return currentScreen_.load(); }
    void SetCurrentScreen(int screen) override;
    platform::DialogResult RunDialog(const platform::DialogRequest& request) override;

    // The command that opened dialogs has ended: every dialog window still up closes.
    void EndCommand();
    // From now on a box asked from a worker thread is not shown: the worker gets the box's first button.
    void ShutDown();

    // ---- automation (user-interface thread) ----
    enum class Press { Pressed, NoSuchButton, NothingOpen };
    // Presses that button of the open box (the topmost one) or of the open dialog; nothing is pressed when
    // none is open or it has no such button.
    Press PressOpen(const std::string& button);
    // Presses that button of the open box or dialog, or queues it for the next one. False when the open box
    // or dialog has no such button (nothing is pressed then). A queued answer that names no button of the
    // box or dialog it meets presses nothing: that one stays up for the person.
    bool Answer(const std::string& button);
    // Sets the control of the open dialog, or queues the value for the next dialog. False when the open
    // dialog has no such control or the value is not one of its choices.
    bool Fill(const std::string& label, const std::string& value);
    std::size_t PendingAnswers() const;
    // What is open now: "box", "dialog" or "".
    std::string OpenKind() const;
    bool BoxOpen() const { return OpenBox() != nullptr; }
    // The window a person works in now: the topmost box or dialog up, else the owner.
    QWidget* ForegroundWindow() const;
    std::string OpenCaption() const;

  private:
    struct QueuedAnswer {
        std::string button;
        std::vector<std::pair<std::string, std::string>> fills;
    };

    platform::BoxResult ShowBox(const std::string& text, const std::string& caption, platform::BoxButtons buttons,
                                platform::BoxIcon icon);
    QWidget* TopWindow() const;
    QMessageBox* OpenBox() const;
    FormDialog* RunningDialog() const;

    QWidget* owner_;
    int scale_;
    std::function<void()> repaint_;
    OpenedCallback opened_;
    std::atomic<bool> repaintPosted_{false};
    std::atomic<int> currentScreen_{0};
    std::atomic<bool> shuttingDown_{false};

    mutable platform::Mutex mutex_;  // the observer, for boxes of worker threads
    platform::QueuedAnswerShell::Observer observer_ GUARDED_BY(mutex_);

    std::deque<QueuedAnswer> answers_;
    std::vector<std::pair<std::string, std::string>> pendingFills_;
    std::vector<QPointer<QMessageBox>> openBoxes_;  // boxes nest (a box's tick may open one): innermost last
    std::vector<QPointer<FormDialog>> dialogs_;     // the dialog windows up, oldest first
    ThreadMailbox mailbox_;                         // what other threads hand to the window thread
};

}  // namespace ui
