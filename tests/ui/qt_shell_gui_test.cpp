#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <thread>

#include "tests/ui/qt_application.h"
#include "ui/qt/form_dialog.h"
#include "ui/qt/qt_shell.h"

namespace {

using platform::BoxButtons;
using platform::BoxIcon;
using platform::BoxResult;
using platform::DialogControl;
using Kind = platform::DialogControl::Kind;

// Runs the step once the event loop of the modal window that the code under test opens is running.
void WhenOpen(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

// Owns a shell over a visible main window, along with a record of what the shell reports. The
// order of the members matters: Qt needs its application before any widget exists, and the shell
// is given the address of the window, so both are declared ahead of it.
struct ShellFixture {
    ShellFixture() : app(uitest::QtApplication()), shell(&window, 1) {
        window.resize(240, 268);
        window.show();
        platform::QueuedAnswerShell::Observer observer;
        // The observers capture this, so the fixture has to stay where it was built.
        observer.box = [this](const platform::QueuedAnswerShell::Box& box) { boxes.push_back(box); };
        observer.dialog = [this](const platform::QueuedAnswerShell::Dialog& dialog) { dialogs.push_back(dialog); };
        shell.SetObserver(observer);
    }
    // A form stays open after its dialog returns. Ending the command here closes it while the
    // window and both record lists still exist, because members are destroyed only after this
    // body.
    ~ShellFixture() { shell.EndCommand(); }

    QApplication& app;
    QWidget window;
    ui::QtShell shell;
    std::vector<platform::QueuedAnswerShell::Box> boxes;
    std::vector<platform::QueuedAnswerShell::Dialog> dialogs;
};

TEST(QtShellBoxTest, ShowsCaptionTextIconAndButtonsModalToTheWindow) {
    ShellFixture f;
    // A failed ASSERT inside the lambda leaves only the lambda and not the test, so this flag
    // shows that the step really found the box.
    bool seen = false;
    // Scheduled before the call to MessageBox, which does not return until the box is answered.
    WhenOpen([&] {
        auto* box = dynamic_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->windowTitle(), "Quit Request");
        EXPECT_EQ(box->text(), "Are you sure you want to exit the program?");
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->parentWidget(), &f.window);
        EXPECT_NE(box->button(QMessageBox::Yes), nullptr);
        EXPECT_NE(box->button(QMessageBox::No), nullptr);
        EXPECT_EQ(box->button(QMessageBox::Ok), nullptr);
        EXPECT_EQ(f.shell.OpenKind(), "box");
        EXPECT_FALSE(f.shell.Answer("Send")) << "no such button: nothing pressed";
        // With a box open, Answer presses the button at once, and its result tells whether there
        // was such a button. The refused "Send" above left the box open for this call.
        EXPECT_TRUE(f.shell.Answer("No"));
    });
    const BoxResult result = f.shell.MessageBox("Are you sure you want to exit the program?", "Quit Request",
                                                BoxButtons::YesNo, BoxIcon::Question);
    EXPECT_TRUE(seen);
    EXPECT_EQ(result, BoxResult::No);
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].caption, "Quit Request");
    EXPECT_EQ(f.boxes[0].answer, BoxResult::No);
    EXPECT_FALSE(f.boxes[0].defaulted);
}

TEST(QtShellBoxTest, QueuedAnswersTakeTheNextBoxesInOrder) {
    ShellFixture f;
    // No box is open, so the answers are queued and Answer returns true without knowing whether a
    // later box will have such a button.
    EXPECT_TRUE(f.shell.Answer("Yes"));
    EXPECT_TRUE(f.shell.Answer("Retry"));
    EXPECT_EQ(f.shell.PendingAnswers(), 2u);
    EXPECT_EQ(f.shell.MessageBox("a", "A", BoxButtons::YesNo, BoxIcon::Question), BoxResult::Yes);
    EXPECT_EQ(f.shell.MessageBox("b", "B", BoxButtons::RetryCancel, BoxIcon::Error), BoxResult::Retry);
    EXPECT_EQ(f.shell.PendingAnswers(), 0u);
    // A queued answer that names no button of its box leaves it for the person; here the test closes it.
    f.shell.Answer("Send");
    WhenOpen([&] { f.shell.Answer("OK"); });
    EXPECT_EQ(f.shell.MessageBox("c", "C", BoxButtons::OkCancel, BoxIcon::None), BoxResult::Ok);
    ASSERT_EQ(f.boxes.size(), 3u);
    // The answer that did not fit was taken off the queue and reported with the box it failed on,
    // so it cannot reach a later box.
    EXPECT_EQ(f.boxes[2].unmatched, "Send");
}

TEST(QtShellBoxTest, NestedBoxesAreAnsweredInnermostFirstAndTheOuterStaysOpen) {
    // A box's event loop serves ticks, and a tick may ask a question of its own.
    ShellFixture f;
    BoxResult inner = BoxResult::Ok;
    std::vector<std::string> openAfterInner;
    WhenOpen([&] {
        WhenOpen([&] {
            EXPECT_EQ(f.shell.OpenCaption(), "Inner");
            EXPECT_EQ(f.shell.PressOpen("Retry"), ui::QtShell::Press::NoSuchButton);
            EXPECT_EQ(f.shell.PressOpen("No"), ui::QtShell::Press::Pressed);
        });
        inner = f.shell.MessageBox("b", "Inner", BoxButtons::YesNo, BoxIcon::Question);
        openAfterInner = {f.shell.OpenKind(), f.shell.OpenCaption()};
        EXPECT_TRUE(f.shell.BoxOpen());
        EXPECT_EQ(f.shell.PressOpen("Cancel"), ui::QtShell::Press::Pressed);
    });
    EXPECT_EQ(f.shell.MessageBox("a", "Outer", BoxButtons::OkCancel, BoxIcon::None), BoxResult::Cancel);
    EXPECT_EQ(inner, BoxResult::No);
    EXPECT_EQ(openAfterInner, (std::vector<std::string>{"box", "Outer"}));
    EXPECT_FALSE(f.shell.BoxOpen());
    EXPECT_EQ(f.shell.OpenKind(), "");
    EXPECT_EQ(f.shell.PressOpen("OK"), ui::QtShell::Press::NothingOpen);
    EXPECT_EQ(f.shell.PendingAnswers(), 0u) << "pressing queues nothing";
}

TEST(QtShellBoxTest, WorkerThreadBoxIsShownByTheWindowThread) {
    ShellFixture f;
    // Written on one thread and read on the other, hence atomic. The value 0 stands for no answer
    // yet and ends the wait below as soon as it changes.
    std::atomic<int> answer{0};
    std::atomic<bool> shownOnWindowThread{false};
    std::thread worker([&] {
        answer = static_cast<int>(f.shell.MessageBox("Host link failed", "Send", BoxButtons::OkCancel, BoxIcon::Error));
    });
    // The box comes up through the window thread's event loop; a timer of that loop answers it there (it
    // also runs inside the box's own loop).
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        // The timer also fires before the worker's box has come up, and those ticks must do
        // nothing: an Answer given then would be queued instead of pressed.
        if (f.shell.OpenKind() != "box") return;
        shownOnWindowThread = QThread::currentThread() == f.app.thread();
        f.shell.Answer("Cancel");
    });
    answerer.start(5);
    // qWait keeps the window thread handling events, without which the worker's box could never
    // open. The limit is 3000 waits of 10 ms, about 30 seconds. Joining the worker before the
    // answer is in would block the very thread it is waiting for.
    for (int i = 0; i < 3000 && answer == 0; ++i) QTest::qWait(10);
    answerer.stop();
    worker.join();
    EXPECT_TRUE(shownOnWindowThread);
    EXPECT_EQ(answer, static_cast<int>(BoxResult::Cancel));
}

TEST(QtShellBoxTest, WorkerWaitingAtShutdownGetsTheFirstButton) {
    ShellFixture f;
    // Once shut down, the shell answers without showing anything. The join below can therefore run
    // with no event loop turning, and the observer sees no box.
    f.shell.ShutDown();
    std::atomic<int> answer{0};
    std::thread worker(
        [&] { answer = static_cast<int>(f.shell.MessageBox("late", "Send", BoxButtons::YesNo, BoxIcon::Question)); });
    worker.join();  // never waits for a window that is going away
    // "Yes" is the first button of a YesNo box.
    EXPECT_EQ(answer, static_cast<int>(BoxResult::Yes));
    EXPECT_TRUE(f.boxes.empty());
}

TEST(QtShellRepaintTest, RequestsFromWorkersComeToTheWindowThreadAsOne) {
    ShellFixture f;
    std::atomic<int> repaints{0};
    std::atomic<bool> onWindowThread{true};
    f.shell.SetRepaintCallback([&] {
        ++repaints;
        if (QThread::currentThread() != f.app.thread()) onWindowThread = false;
    });
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) f.shell.Repaint();
    });
    // The worker finishes before this thread handles any event, so its five requests are all still
    // waiting when the sixth is made here. The wait below then has to deliver a single callback
    // for the six.
    worker.join();
    f.shell.Repaint();
    QTest::qWait(20);
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(onWindowThread);
    // A request made after the callback has run must schedule a new one. If the shell kept
    // treating the first as pending, the count would stay at 1.
    f.shell.Repaint();
    QTest::qWait(20);
    EXPECT_EQ(repaints, 2);
}

// Builds a request with each kind of control the tests use. A check box holds "1" or "0", and a
// multiple choice holds its chosen lines joined by newlines. The order matters as well: a later
// test changes the host address as control 0 and the track as control 3.
platform::DialogRequest EveryKindOfControl() {
    platform::DialogRequest request;
    request.name = "Communications Setup";
    DialogControl server{"Host Address", Kind::Text, "10.0.0.1", {}};
    server.maxLength = 15;
    DialogControl password{"Password", Kind::Text, "", {}};
    password.password = true;
    DialogControl check{"Send automatically", Kind::Check, "1", {}};
    DialogControl list{"Track", Kind::List, "B2", {"A1", "B2", "C3"}};
    DialogControl many{"Send To", Kind::List, "a@x\nc@x", {"a@x", "b@x", "c@x"}};
    many.multiSelect = true;
    DialogControl radio{"Clock Source", Kind::Radio, "NIST", {"None", "Host", "NIST"}};
    DialogControl note{"Note", Kind::Label, "Changes apply at once.", {}};
    request.controls = {server, password, check, list, many, radio, note};
    request.buttons = {"OK", "Test", "Cancel"};
    return request;
}

TEST(FormDialogTest, RendersEveryControlAndReturnsTheValuesEntered) {
    ShellFixture f;
    WhenOpen([&] {
        auto* dialog = dynamic_cast<ui::FormDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Communications Setup");
        EXPECT_EQ(dialog->width(), 240);
        // Each widget carries the name of its control as its object name, which is how the test
        // finds it. Buttons have the prefix "button:" instead.
        auto* server = dialog->findChild<QLineEdit*>("Host Address");
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(server->text(), "10.0.0.1");
        EXPECT_EQ(server->maxLength(), 15);
        EXPECT_GE(server->height(), 28) << "big enough to tap";
        server->clear();
        QTest::keyClicks(server, "192.168.100.200.5");  // 17 characters: the field takes 15
        auto* password = dialog->findChild<QLineEdit*>("Password");
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        QTest::keyClicks(password, "s3cret");
        auto* check = dialog->findChild<QCheckBox*>("Send automatically");
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->isChecked());
        check->click();
        auto* list = dialog->findChild<QComboBox*>("Track");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->currentText(), "B2");
        list->setCurrentIndex(2);
        auto* many = dialog->findChild<QListWidget*>("Send To");
        ASSERT_NE(many, nullptr);
        EXPECT_TRUE(many->item(0)->isSelected());
        EXPECT_FALSE(many->item(1)->isSelected());
        many->item(0)->setSelected(false);
        // Item 2 stays selected from the request, so the result holds b and c, in list order.
        many->item(1)->setSelected(true);
        auto* note = dialog->findChild<QLabel*>("Note");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text(), "Changes apply at once.");
        // The dialog is open, so Fill sets the control right away and returns false for an unknown
        // choice or control.
        EXPECT_TRUE(f.shell.Fill("Clock Source", "Host"));
        EXPECT_FALSE(f.shell.Fill("Clock Source", "GPS")) << "not a choice";
        EXPECT_FALSE(f.shell.Fill("No Such Control", "x"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("button:Test"), Qt::LeftButton);
    });
    const platform::DialogResult result = f.shell.RunDialog(EveryKindOfControl());
    EXPECT_EQ(result.button, "Test");
    EXPECT_EQ(result.Value("Host Address"), "192.168.100.200");
    EXPECT_EQ(result.Value("Password"), "s3cret");
    EXPECT_EQ(result.Value("Send automatically"), "0");
    EXPECT_EQ(result.Value("Track"), "C3");
    EXPECT_EQ(result.Value("Send To"), "b@x\nc@x");
    EXPECT_EQ(result.Value("Clock Source"), "Host");
    EXPECT_EQ(result.Value("Note"), "Changes apply at once.");
    ASSERT_EQ(f.dialogs.size(), 1u);
    EXPECT_EQ(f.dialogs[0].result.button, "Test");
}

TEST(FormDialogTest, ShownAgainTheSameWindowTakesTheNewValues) {
    ShellFixture f;
    ui::FormDialog* first = nullptr;
    WhenOpen([&] {
        first = dynamic_cast<ui::FormDialog*>(QApplication::activeModalWidget());
        f.shell.Answer("OK");
    });
    platform::DialogRequest request = EveryKindOfControl();
    (void)f.shell.RunDialog(request);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible()) << "the window waits for the logic";

    // The logic refuses the entry, says so over the dialog and shows the dialog again with new values.
    WhenOpen([&] {
        // With no form open a box belongs to the main window, as the first box test checks. Here
        // the form is still up, so it becomes the parent.
        EXPECT_EQ(QApplication::activeModalWidget()->parentWidget(), first) << "the box opens over the dialog";
        f.shell.Answer("OK");
    });
    f.shell.MessageBox("Invalid address", "Communications Setup", BoxButtons::Ok, BoxIcon::Error);

    request.controls[0].value = "10.0.0.9";
    request.controls[3].value = "A1";
    WhenOpen([&] {
        auto* again = dynamic_cast<ui::FormDialog*>(QApplication::activeModalWidget());
        EXPECT_EQ(again, first) << "updated in place, not closed and opened";
        EXPECT_EQ(again->findChild<QLineEdit*>("Host Address")->text(), "10.0.0.9");
        EXPECT_EQ(again->findChild<QComboBox*>("Track")->currentText(), "A1");
        f.shell.Answer("Cancel");
    });
    EXPECT_EQ(f.shell.RunDialog(request).button, "Cancel");

    // QPointer turns null if the dialog is deleted, so the check holds whether the command's end
    // hides the window or destroys it. Reading through the plain pointer would not be valid after
    // a delete.
    QPointer<ui::FormDialog> watch(first);
    f.shell.EndCommand();
    EXPECT_FALSE(watch && watch->isVisible()) << "the command's end closes it";
}

TEST(FormDialogTest, QueuedFillsAndAnswerServeTheNextDialog) {
    ShellFixture f;
    // Queued by control name, so the fills need not follow the order of the controls. With the
    // answer queued too, RunDialog returns without any step inside its loop.
    f.shell.Fill("Track", "A1");
    f.shell.Fill("Host Address", "1.2.3.4");
    f.shell.Answer("OK");
    const platform::DialogResult result = f.shell.RunDialog(EveryKindOfControl());
    EXPECT_EQ(result.button, "OK");
    EXPECT_EQ(result.Value("Track"), "A1");
    EXPECT_EQ(result.Value("Host Address"), "1.2.3.4");
}

TEST(FormDialogTest, AQueuedAnswerThatIsNoButtonOfTheDialogPressesNone) {
    ShellFixture f;
    platform::DialogRequest request;
    request.name = "Track Setup";
    request.buttons = {"Add", "Rename", "Delete", "Finish"};
    f.shell.Answer("OK");
    std::string stillOpen;
    // Once the queued answer has been tried (its press comes first).
    WhenOpen([&] {
        WhenOpen([&] {
            stillOpen = f.shell.OpenKind();
            f.shell.Answer("Finish");
        });
    });
    EXPECT_EQ(f.shell.RunDialog(request).button, "Finish");
    EXPECT_EQ(stillOpen, "dialog") << "the unknown answer left the dialog up";
}

TEST(FormDialogTest, TheForegroundIsTheTopmostBoxOrDialogUpNeverTheOwnerUnderThem) {
    ShellFixture f;
    EXPECT_EQ(f.shell.ForegroundWindow(), &f.window);
    QWidget* dialog = nullptr;
    QWidget* afterBox = nullptr;
    bool dialogActive = false;
    WhenOpen([&] {
        dialog = QApplication::activeModalWidget();
        // A tag read while the dialog is up asks its question over it, then brings the program forward.
        WhenOpen([&] {
            EXPECT_EQ(f.shell.ForegroundWindow(), QApplication::activeModalWidget());
            EXPECT_NE(f.shell.ForegroundWindow(), dialog);
            f.shell.Answer("Yes");
        });
        f.shell.MessageBox("End the track?", "Track", BoxButtons::YesNo, BoxIcon::Question);
        afterBox = f.shell.ForegroundWindow();
        f.window.activateWindow();
        f.shell.BringToForeground();
        dialogActive = QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }, 5000);
        f.shell.Answer("Cancel");
    });
    (void)f.shell.RunDialog(EveryKindOfControl());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(afterBox, dialog);
    EXPECT_TRUE(dialogActive) << "the dialog, not the main window under it, takes the input";
}

TEST(FormDialogTest, TallDialogScrollsWithinTheScreen) {
    ShellFixture f;
    platform::DialogRequest request;
    request.name = "User Field Names Setup";
    // Twelve text fields at the minimum height of 28 checked earlier need at least 336 pixels,
    // more than the 268 of the window, so the form has to scroll.
    for (int i = 1; i <= 12; ++i) request.controls.push_back({"User " + std::to_string(i), Kind::Text, "", {}});
    request.buttons = {"OK", "Cancel"};
    WhenOpen([&] {
        auto* dialog = dynamic_cast<ui::FormDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_LE(dialog->height(), 268);
        auto* scroll = dialog->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the controls below the screen scroll into view";
        f.shell.Answer("Cancel");
    });
    EXPECT_EQ(f.shell.RunDialog(request).button, "Cancel");
}

}  // namespace
