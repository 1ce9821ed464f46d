#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/store/store.h"
#include "platform/host_identity.h"
#include "platform/manual_clock.h"
#include "platform/simulated_compass.h"
#include "platform/simulated_rfid.h"
#include "platform/simulated_scanner.h"
#include "platform/ui_events.h"
#include "platform/unit_id.h"
#include "program/device.h"
#include "tests/support/device_fixture.h"
#include "tests/support/recording_power.h"
#include "tests/support/recording_sound.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/qt_application.h"
#include "ui/dialogs/inventory_forms.h"
#include "ui/dialogs/setup/setup_commands.h"
#include "ui/qt/form_dialog.h"
#include "ui/qt/qt_shell.h"

namespace setupgui {

// Runs the step once the modal window that the code under test opens next is waiting for input.
inline void Then(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

// The program on the real window's shell: every setup dialog is drawn by the Qt shell as the window draws it.
struct QtSetupFixture {
    explicit QtSetupFixture(const core::OptionsRecord& options = core::DefaultOptionsRecord())
        : app(uitest::QtApplication()), shell(&window, 1) {
        window.resize(240, 268);
        window.show();
        device = std::make_unique<program::Device>(
            program::DeviceEnvironment{clock, shell, sound, power, unitId, hostIdentity, compass, rfid, scanner, events,
                                       forms},
            program::DeviceConfig{dir.Path(), options});
        device->Start();
    }
    ~QtSetupFixture() {
        shell.EndCommand();
        device.reset();
    }

    void Command(int id) {
        ASSERT_TRUE(ui::setup::RunSetupCommand(*device, id));
        shell.EndCommand();
    }
    core::Settings& Settings() { return device->Store().GetSettings(); }

    QApplication& app;
    testsupport::TempFolder dir;
    platform::ManualClock clock{testsupport::DeviceFixture::kStart};
    testsupport::RecordingSound sound;
    testsupport::RecordingPower power;
    platform::FixedUnitId unitId{testsupport::DeviceFixture::kUnitId};
    platform::FixedHostIdentity hostIdentity{platform::HostIdentity{true, true, "HANDHELD1", "192.168.1.50"}};
    platform::SimulatedCompass compass;
    platform::SimulatedRfid rfid{clock};
    platform::SimulatedScanner scanner;
    platform::UiEventQueue events;
    QWidget window;
    ui::QtShell shell;
    ui::ShellInventoryForms forms{shell};
    std::unique_ptr<program::Device> device;
};

// The dialog window waiting for input now, or null.
inline ui::FormDialog* OpenDialog() { return dynamic_cast<ui::FormDialog*>(QApplication::activeModalWidget()); }
inline QMessageBox* OpenBox() { return dynamic_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// The text field of that label in the open dialog, checked for its limit and whether it hides its text.
inline QLineEdit* Field(const char* label, int maxLength, bool hidden = false) {
    ui::FormDialog* dialog = OpenDialog();
    if (!dialog) {
        ADD_FAILURE() << "no dialog open for " << label;
        return nullptr;
    }
    auto* edit = dialog->findChild<QLineEdit*>(label);
    if (!edit) {
        ADD_FAILURE() << "no text field " << label << " in " << dialog->Name();
        return nullptr;
    }
    EXPECT_EQ(edit->maxLength(), maxLength) << label;
    EXPECT_EQ(edit->echoMode(), hidden ? QLineEdit::Password : QLineEdit::Normal) << label;
    return edit;
}

// Replaces the field's text by typing, as a clerk does (the field takes no more than its limit).
inline void Type(QLineEdit* edit, const QString& text) {
    if (!edit) return;
    edit->clear();
    QTest::keyClicks(edit, text);
}

inline void Press(const char* button) {
    ui::FormDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr) << "no dialog open to press " << button;
    auto* push = dialog->findChild<QPushButton*>(QString("button:") + button);
    ASSERT_NE(push, nullptr) << button << " in " << dialog->Name();
    QTest::mouseClick(push, Qt::LeftButton);
}

// The open box is checked and closed with its first button.
inline void ExpectBox(const char* caption, const char* text) {
    QMessageBox* box = OpenBox();
    ASSERT_NE(box, nullptr) << "no box open; expected " << text;
    EXPECT_EQ(box->windowTitle(), caption);
    EXPECT_EQ(box->text(), text);
    box->buttons().front()->click();
}

// A clerk's session in order: each step works the modal window open at that moment and ends by pressing one
// of its buttons; the next step runs once the window that press leads to is waiting. After a failure every
// window still open is closed (as by its close button), so that a broken test ends instead of waiting.
class Steps {
  public:
    Steps& operator<<(std::function<void()> step) {
        steps_.push_back(std::move(step));
        return *this;
    }
    // Schedules the first step; call it right before the command that opens the first window.
    void Start() { Later(); }
    bool AllRun() const { return next_ == steps_.size(); }

  private:
    void RunNext() {
        if (::testing::Test::HasFailure()) return CloseAll();
        if (next_ >= steps_.size()) return;
        steps_[next_++]();
        Later();
    }
    // Tied to this object: a run still scheduled when the test ends is dropped with it.
    void Later() {
        QTimer::singleShot(0, &context_, [this] { RunNext(); });
    }
    static void CloseAll() {
        QWidget* open = QApplication::activeModalWidget();
        if (!open) return;
        if (auto* box = dynamic_cast<QMessageBox*>(open)) {
            box->buttons().front()->click();
        } else if (auto* dialog = dynamic_cast<QDialog*>(open)) {
            dialog->reject();
        }
        Then(CloseAll);
    }

    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
    QObject context_;
};

// Chooses the entry of the open dialog's list or combo box of that label.
inline void Choose(const char* label, const char* entry) {
    ui::FormDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    auto* combo = dialog->findChild<QComboBox*>(label);
    ASSERT_NE(combo, nullptr) << label;
    const int index = combo->findText(entry);
    ASSERT_GE(index, 0) << entry << " in " << label;
    combo->setCurrentIndex(index);
}

inline void ExpectTitle(const char* title) {
    ASSERT_NE(OpenDialog(), nullptr) << "expected the dialog " << title;
    EXPECT_EQ(OpenDialog()->windowTitle(), title);
}

}  // namespace setupgui
