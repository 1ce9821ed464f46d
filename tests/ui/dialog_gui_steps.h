#pragma once

// Steps a Qt test takes in the modal windows that the code under test opens: each step runs once the next
// window waits for input (the code under test blocks in that window's event loop meanwhile) and ends by
// pressing one of its buttons. After a failed step, or when the steps have run out while a window is still
// open, every open window is closed as by its close button, so that a broken test fails instead of hanging.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/qt/form_dialog.h"

namespace uitest {

class GuiSteps {
  public:
    GuiSteps& Then(std::function<void()> step) {
        steps_.push_back(std::move(step));
        return *this;
    }
    // Arms the first step; call it just before the command that opens the first window.
    void Start() { Schedule(0); }
    bool Done() const { return steps_.empty(); }

  private:
    // The timers belong to the context object, so that none fires after the steps are gone.
    void Schedule(int ms) {
        QTimer::singleShot(ms, &context_, [this] { Run(); });
    }
    void Run() {
        QWidget* open = QApplication::activeModalWidget();
        if (::testing::Test::HasFailure() || steps_.empty()) {
            if (open == nullptr) return;
            if (!::testing::Test::HasFailure()) ADD_FAILURE() << "a window was left open: " << Title(open);
            CloseAsByItsCloseButton(open);
            Schedule(0);
            return;
        }
        std::function<void()> step = std::move(steps_.front());
        steps_.pop_front();
        step();
        // The last step's press may end the command; the check for a window left open then waits a little.
        Schedule(steps_.empty() ? 50 : 0);
    }
    static std::string Title(QWidget* window) { return window->windowTitle().toStdString(); }
    static void CloseAsByItsCloseButton(QWidget* open) {
        if (auto* box = dynamic_cast<QMessageBox*>(open)) {
            if (box->escapeButton() != nullptr) {
                box->escapeButton()->click();
                return;
            }
        }
        open->close();
    }

    std::deque<std::function<void()>> steps_;
    QObject context_;
};

// The dialog waiting for input now, when it is the one of that name; otherwise a failure and null.
inline ui::FormDialog* OpenDialog(const std::string& name) {
    auto* dialog = dynamic_cast<ui::FormDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog->Name() != name) {
        QWidget* open = QApplication::activeModalWidget();
        ADD_FAILURE() << "expected the dialog \"" << name << "\" open, found "
                      << (open ? open->windowTitle().toStdString() : std::string("nothing"));
        return nullptr;
    }
    return dialog;
}

// The message box open now, checked for its caption, text and icon, and that it stands over the window
// given (its parent); otherwise a failure and null.
inline QMessageBox* OpenBox(QWidget* over, const std::string& caption, const std::string& text,
                            QMessageBox::Icon icon) {
    auto* box = dynamic_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
        ADD_FAILURE() << "expected the box \"" << text << "\" open";
        return nullptr;
    }
    EXPECT_EQ(box->windowTitle().toStdString(), caption);
    EXPECT_EQ(box->text().toStdString(), text);
    EXPECT_EQ(box->icon(), icon);
    EXPECT_EQ(box->parentWidget(), over) << "the box stands over the dialog that opened it";
    EXPECT_TRUE(box->isVisible());
    return box;
}

// Answers the box with the standard button.
inline void Answer(QMessageBox* box, QMessageBox::StandardButton button) {
    if (box == nullptr) return;
    QAbstractButton* target = box->button(button);
    ASSERT_NE(target, nullptr) << "the box has no such button";
    QTest::mouseClick(target, Qt::LeftButton);
}

// The widget of that name and type in the dialog's own window (a dialog opened over it is its child too).
template <typename Widget>
Widget* OwnChild(const QWidget* dialog, const QString& name) {
    for (Widget* widget : dialog->findChildren<Widget*>(name)) {
        if (widget->window() == dialog) return widget;
    }
    return nullptr;
}

inline QPushButton* ButtonOf(const QWidget* dialog, const std::string& name) {
    return OwnChild<QPushButton>(dialog, QString::fromStdString("button:" + name));
}

// Clicks the dialog's button with the mouse, as a clerk taps it.
inline void Click(QWidget* dialog, const std::string& name) {
    if (dialog == nullptr) return;
    QPushButton* button = ButtonOf(dialog, name);
    ASSERT_NE(button, nullptr) << "no button " << name;
    ASSERT_TRUE(button->isEnabled()) << "the button " << name << " is greyed";
    QTest::mouseClick(button, Qt::LeftButton);
}

// The control of that label in the dialog, of the widget type given; a failure and null when there is none.
template <typename Widget>
Widget* ControlOf(const QWidget* dialog, const std::string& label) {
    if (dialog == nullptr) return nullptr;
    auto* widget = OwnChild<Widget>(dialog, QString::fromStdString(label));
    EXPECT_NE(widget, nullptr) << "no control " << label;
    return widget;
}

inline std::string LabelText(const QWidget* dialog, const std::string& label) {
    const QLabel* shown = ControlOf<QLabel>(dialog, label);
    return shown ? shown->text().toStdString() : std::string("<none>");
}

// A tap on a line of a list box.
// A button's text as the person reads it: a text fitted over two lines has its break as a blank. A text
// that was cut to fit (an ellipsis) stays different from the whole one.
inline QString ReadText(const QAbstractButton* button) {
    QString text = button->text();
    text.replace(u'\n', u' ');
    return text;
}

inline void TapLine(QListWidget* list, const QString& text) {
    if (list == nullptr) return;
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << "no line " << text.toStdString();
    list->scrollToItem(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
}

inline std::vector<std::string> Lines(const QListWidget* list) {
    std::vector<std::string> lines;
    if (list == nullptr) return lines;
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

inline std::vector<std::string> SelectedLines(const QListWidget* list) {
    std::vector<std::string> lines;
    if (list == nullptr) return lines;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected()) lines.push_back(list->item(i)->text().toStdString());
    }
    return lines;
}

}  // namespace uitest
