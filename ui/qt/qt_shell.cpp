#include "ui/qt/qt_shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <future>

#include "ui/qt/dialog_font.h"
#include "ui/qt/form_dialog.h"

namespace ui {

namespace {

struct ButtonSpec {
    platform::BoxResult result;
    QMessageBox::StandardButton button;
};

// The order carries meaning: the first entry is the default button and the answer a worker gets at
// shutdown, the last is the escape button. For YesNoCancel these are Yes and Cancel. The list is
// never empty, which front() and back() rely on.
std::vector<ButtonSpec> ButtonsOf(platform::BoxButtons buttons) {
    using platform::BoxButtons;
    using platform::BoxResult;
    switch (buttons) {
        case BoxButtons::Ok:
            return {{BoxResult::Ok, QMessageBox::Ok}};
        case BoxButtons::OkCancel:
            return {{BoxResult::Ok, QMessageBox::Ok}, {BoxResult::Cancel, QMessageBox::Cancel}};
        case BoxButtons::YesNo:
            return {{BoxResult::Yes, QMessageBox::Yes}, {BoxResult::No, QMessageBox::No}};
        case BoxButtons::YesNoCancel:
            return {{BoxResult::Yes, QMessageBox::Yes},
                    {BoxResult::No, QMessageBox::No},
                    {BoxResult::Cancel, QMessageBox::Cancel}};
        case BoxButtons::RetryCancel:
            return {{BoxResult::Retry, QMessageBox::Retry}, {BoxResult::Cancel, QMessageBox::Cancel}};
    }
    return {{BoxResult::Ok, QMessageBox::Ok}};
}

QMessageBox::Icon IconOf(platform::BoxIcon icon) {
    switch (icon) {
        case platform::BoxIcon::Information:
            return QMessageBox::Information;
        case platform::BoxIcon::Warning:
            return QMessageBox::Warning;
        case platform::BoxIcon::Error:
            return QMessageBox::Critical;
        case platform::BoxIcon::Question:
            return QMessageBox::Question;
        case platform::BoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// The box button a script names: "OK", "Cancel", "Retry", "Yes" or "No".
QMessageBox::StandardButton StandardButtonNamed(const std::string& name) {
    // The match is exact, so "ok" yields NoButton, for which an open box has no button and Answer
    // returns false.
    static const std::pair<const char*, QMessageBox::StandardButton> kNames[] = {{"OK", QMessageBox::Ok},
                                                                                 {"Cancel", QMessageBox::Cancel},
                                                                                 {"Retry", QMessageBox::Retry},
                                                                                 {"Yes", QMessageBox::Yes},
                                                                                 {"No", QMessageBox::No}};
    for (const auto& [text, button] : kNames) {
        if (name == text) return button;
    }
    return QMessageBox::NoButton;
}

QString Qs(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QtShell::QtShell(QWidget* owner, int scale) : owner_(owner), scale_(scale) {}

QtShell::~QtShell() {
    // Set before the dialogs go, so that a waiting worker can stop waiting.
    shuttingDown_ = true;
    // A dialog already destroyed reads as null here, and deleting null does nothing.
    for (const QPointer<FormDialog>& dialog : dialogs_) delete dialog.data();
}

void QtShell::SetObserver(platform::QueuedAnswerShell::Observer observer) {
    platform::MutexLock lock(mutex_);
    observer_ = std::move(observer);
}

void QtShell::ShutDown() { shuttingDown_ = true; }

platform::BoxResult QtShell::MessageBox(std::string_view text, std::string_view caption, platform::BoxButtons buttons,
                                        platform::BoxIcon icon) {
    if (QThread::currentThread() == thread()) return ShowBox(std::string(text), std::string(caption), buttons, icon);
    // A worker's box: shown by the user-interface thread while the worker waits, never blocking that thread's
    // shutdown (a worker still waiting then gets the first button).
    const platform::BoxResult fallback = ButtonsOf(buttons).front().result;
    if (shuttingDown_) return fallback;
    // Shared by the worker and the queued call: the worker may give up at shutdown while the call
    // still has to set the value. The texts are copied for the same reason, as the caller's views
    // may be gone by then.
    auto answer = std::make_shared<std::promise<platform::BoxResult>>();
    std::future<platform::BoxResult> future = answer->get_future();
    QMetaObject::invokeMethod(
        this,
        [this, answer, text = std::string(text), caption = std::string(caption), buttons, icon] {
            // The flag is read again because shutdown may have begun while the call was queued.
            answer->set_value(shuttingDown_ ? ButtonsOf(buttons).front().result
                                            : ShowBox(text, caption, buttons, icon));
        },
        Qt::QueuedConnection);
    // Waiting in 100 ms slices lets the worker notice shutdown even if the window thread no longer
    // runs the queued call.
    while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (shuttingDown_) return fallback;
    }
    return future.get();
}

platform::BoxResult QtShell::ShowBox(const std::string& text, const std::string& caption, platform::BoxButtons buttons,
                                     platform::BoxIcon icon) {
    const std::vector<ButtonSpec> specs = ButtonsOf(buttons);
    QMessageBox box(IconOf(icon), Qs(caption), Qs(text), QMessageBox::NoButton, TopWindow());
    box.setObjectName(QStringLiteral("box"));
    box.setFont(DialogFont(scale_));
    if (scale_ > 1 && !box.iconPixmap().isNull()) {
        const QPixmap icon = box.iconPixmap();
        box.setIconPixmap(icon.scaled(icon.size() * scale_, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    for (const ButtonSpec& spec : specs) box.addButton(spec.button);
    box.setDefaultButton(specs.front().button);
    box.setEscapeButton(box.button(specs.back().button));
    openBoxes_.emplace_back(&box);

    std::string unmatched;
    bool answered = false;
    if (!answers_.empty()) {
        const std::string wanted = answers_.front().button;
        answers_.pop_front();
        // The box is shown first, then answered as a person would.
        QTimer::singleShot(0, &box, [this, wanted] { Answer(wanted); });
        answered = true;
        unmatched = wanted;
    }
    if (opened_) opened_("box", caption, text);
    box.exec();
    std::erase(openBoxes_, QPointer<QMessageBox>(&box));

    platform::BoxResult result = specs.back().result;  // closed without a button: the escape button
    for (const ButtonSpec& spec : specs) {
        if (box.clickedButton() == box.button(spec.button)) result = spec.result;
    }
    if (answered && platform::BoxResultName(result) == unmatched) unmatched.clear();
    platform::QueuedAnswerShell::Box shown{text, caption, buttons, icon, result, false, unmatched};
    std::function<void(const platform::QueuedAnswerShell::Box&)> notify;
    {
        platform::MutexLock lock(mutex_);
        notify = observer_.box;
    }
    if (notify) notify(shown);
    return result;
}

void QtShell::Repaint() {
    // Requests from several threads (and several within a tick) come down to one repaint.
    if (repaintPosted_.exchange(true)) return;
    if (!mailbox_.Post([this] {
            // Cleared before repainting, so a request made during the callback posts a new one
            // instead of being lost.
            repaintPosted_ = false;
            if (repaint_) repaint_();
        })) {
        // Without this reset, a failed post would block every later repaint.
        repaintPosted_ = false;
    }
}

void QtShell::BringToForeground() {
    // Dropped only while the window closes: there is nothing left to bring forward then.
    (void)mailbox_.Post([this] {
        if (!owner_) return;
        // Over a dialog that is still up, the dialog comes forward: the owner under it takes no input.
        QWidget* top = ForegroundWindow();
        top->raise();
        top->activateWindow();
    });
}

void QtShell::SetCurrentScreen(int screen) {
    const int old = currentScreen_.exchange(screen);
    std::function<void(int)> notify;
    {
        platform::MutexLock lock(mutex_);
        notify = observer_.screen;
    }
    if (notify && old != screen) notify(screen);
}

platform::DialogResult QtShell::RunDialog(const platform::DialogRequest& request) {
    // The same dialog shown again takes over its window; dialogs opened over it since are done.
    FormDialog* dialog = nullptr;
    for (std::size_t i = dialogs_.size(); i-- > 0;) {
        if (dialogs_[i] && dialogs_[i]->Name() == request.name) {
            dialog = dialogs_[i];
            while (dialogs_.size() > i + 1) {
                if (dialogs_.back()) dialogs_.back()->deleteLater();
                if (dialogs_.back()) dialogs_.back()->hide();
                dialogs_.pop_back();
            }
            break;
        }
    }
    if (dialog) {
        dialog->Update(request);
    } else {
        dialog = new FormDialog(request, scale_, TopWindow());
        dialogs_.emplace_back(dialog);
    }

    std::vector<std::pair<std::string, std::string>> fills;
    std::string button;
    if (!answers_.empty()) {
        fills = std::move(answers_.front().fills);
        button = answers_.front().button;
        answers_.pop_front();
    } else {
        fills = std::move(pendingFills_);
        pendingFills_.clear();
    }
    // As in a headless run, a queued fill naming no control of this dialog is passed over.
    for (const auto& [label, value] : fills) (void)dialog->Fill(label, value);
    if (!button.empty()) {
        QPointer<FormDialog> target(dialog);
        QTimer::singleShot(0, dialog, [target, button] {
            if (target) (void)target->Press(button);  // no such button: it stays up for the person
        });
    }
    if (opened_) opened_("dialog", request.name, "");
    const platform::DialogResult result = dialog->Run();

    platform::QueuedAnswerShell::Dialog shown{request, result, false};
    std::function<void(const platform::QueuedAnswerShell::Dialog&)> notify;
    {
        platform::MutexLock lock(mutex_);
        notify = observer_.dialog;
    }
    if (notify) notify(shown);
    return result;
}

// MainWindow calls this when its outermost action ends. Emptying the list makes the next request
// of any name build a new window.
void QtShell::EndCommand() {
    for (const QPointer<FormDialog>& dialog : dialogs_) {
        if (!dialog) continue;
        dialog->Close();
        dialog->deleteLater();
    }
    dialogs_.clear();
}

// Used as the parent of new boxes and dialogs; hidden or destroyed windows are passed over in
// favour of an older one or the owner.
QWidget* QtShell::TopWindow() const {
    for (std::size_t i = dialogs_.size(); i-- > 0;) {
        if (dialogs_[i] && dialogs_[i]->isVisible()) return dialogs_[i];
    }
    return owner_;
}

// Visible is not enough: a window left up after its button press is no longer running and must not
// receive answers.
FormDialog* QtShell::RunningDialog() const {
    for (std::size_t i = dialogs_.size(); i-- > 0;) {
        if (dialogs_[i] && dialogs_[i]->Running()) return dialogs_[i];
    }
    return nullptr;
}

QtShell::Press QtShell::PressOpen(const std::string& button) {
    if (QMessageBox* box = OpenBox()) {
        QAbstractButton* target = box->button(StandardButtonNamed(button));
        if (!target) return Press::NoSuchButton;
        target->click();
        return Press::Pressed;
    }
    if (FormDialog* dialog = RunningDialog()) {
        // As in a headless run, a queued fill naming no control of this dialog is passed over.
        for (const auto& [label, value] : pendingFills_) (void)dialog->Fill(label, value);
        pendingFills_.clear();
        return dialog->Press(button) ? Press::Pressed : Press::NoSuchButton;
    }
    return Press::NothingOpen;
}

bool QtShell::Answer(const std::string& button) {
    const Press press = PressOpen(button);
    if (press != Press::NothingOpen) return press == Press::Pressed;
    answers_.push_back(QueuedAnswer{button, std::move(pendingFills_)});
    pendingFills_.clear();
    return true;
}

QMessageBox* QtShell::OpenBox() const {
    for (std::size_t i = openBoxes_.size(); i-- > 0;) {
        if (openBoxes_[i]) return openBoxes_[i];
    }
    return nullptr;
}

QWidget* QtShell::ForegroundWindow() const {
    if (QMessageBox* box = OpenBox()) return box;
    return TopWindow();
}

bool QtShell::Fill(const std::string& label, const std::string& value) {
    if (!OpenBox()) {
        if (FormDialog* dialog = RunningDialog()) return dialog->Fill(label, value);
    }
    pendingFills_.emplace_back(label, value);
    return true;
}

std::size_t QtShell::PendingAnswers() const { return answers_.size(); }

std::string QtShell::OpenKind() const {
    if (OpenBox()) return "box";
    if (RunningDialog()) return "dialog";
    return {};
}

std::string QtShell::OpenCaption() const {
    if (QMessageBox* box = OpenBox()) return box->windowTitle().toLatin1().toStdString();
    if (FormDialog* dialog = RunningDialog()) return dialog->Name();
    return {};
}

}  // namespace ui
