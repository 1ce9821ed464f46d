#pragma once

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "comm/tick_pacer.h"
#include "program/device.h"
#include "ui/qt/qt_shell.h"
#include "ui/qt/screen_widget.h"
#include "ui/window/window_logic.h"

namespace ui {

// The handheld's one window: the status screen over the menu bar ("File", "Setup", "Inventory", "View") at
// the bottom, drawn at a whole scale. It turns taps, keys and menu commands into the window logic's
// operations, and its single-shot timer drives the program: the first tick comes 10 ms after StartTimer,
// and every tick arms the next 100 ms after its own end, so ticks never overlap (a modal box or dialog
// opened in a tick holds the next one back). While the scheduler says that the coming ticks can change
// nothing, the timer sleeps up to the next tick at which a job is due (comm::TickPacer); a key, a tap, a
// click, a menu command, a repaint request and whatever the front end passes to Wake (device events,
// control commands) wake it for the tick an awake timer would have run next. Every user action ends by
// closing the dialog windows it left up and repainting the screen when it changed. User-interface thread
// only; the device, the inputs and the shell must outlive it.
class MainWindow final : public QWidget, public WindowPorts {
  public:
    static constexpr int kFirstTickMs = 10;

    // tick: one 100 ms tick of the program.
    MainWindow(program::Device& device, HandheldInputs& inputs, QtShell& shell, int scale, std::function<void()> tick);
    ~MainWindow() override;

    void StartTimer();
    // Something from outside the window's own input came (a device event, a control command): a sleeping
    // timer is armed for the next tick at once.
    void Wake();
    // Ticks the timer is armed to sleep over (0: it fires within 100 ms).
    std::uint64_t SleepingTicks() const { return pacer_.SleepingTicks(); }
    WindowLogic& Logic() { return logic_; }
    ScreenWidget& Screen() { return *screen_; }
    QMenuBar& Bar() { return *menuBar_; }
    int Scale() const { return scale_; }
    bool Ended() const { return ended_; }
    // The whole window (status screen and menu bar) at scale 1.
    QImage Screenshot();

    // ---- the user's actions, as the widgets and the control socket give them ----
    void Tap(int x, int y);
    bool Key(const QString& name, bool down);
    bool Command(int id);
    // The pop-up menu open now, or null.
    QMenu* OpenPopup() const { return popup_; }
    // Told the texts of a pop-up menu's items (separators left out) once it is up, before it waits for a choice.
    void SetPopupOpenedCallback(std::function<void(const std::vector<std::string>&)> opened) {
        popupOpened_ = std::move(opened);
    }

    // ---- WindowPorts ----
    int ShowPopupMenu(const std::vector<PopupItem>& items, const std::vector<bool>& available) override;
    bool OpenWithViewer(const std::filesystem::path& file, std::string& code, std::string& text) override;
    void ProgramEnded() override;
    void EnableLockItem(bool enabled) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The window losing the focus (to another program, or to a box or dialog of its own) is logged.
    void changeEvent(QEvent* event) override;
    // The application's input events (in this window, its boxes and its dialogs) wake the timer.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenus();
    void OnTimer();
    // Runs a user action, then repaints; the outermost one also closes the dialog windows it left up.
    template <typename Action>
    auto UserAction(Action&& action);

    program::Device& device_;
    QtShell& shell_;
    int scale_;
    std::function<void()> tick_;
    WindowLogic logic_;
    ScreenWidget* screen_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    std::map<int, QAction*> actions_;
    QTimer timer_;
    comm::TickPacer pacer_;
    QPointer<QMenu> popup_;
    std::function<void(const std::vector<std::string>&)> popupOpened_;
    bool ended_ = false;
    int actionDepth_ = 0;  // user actions under way (a tick served while a dialog of a command is open)
};

// The name the window logic gives a key of the keyboard, or "" for a key the handheld does not have.
QString HandheldKeyName(int qtKey);

}  // namespace ui
