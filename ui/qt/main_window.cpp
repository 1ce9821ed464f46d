#include "ui/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QVBoxLayout>

namespace ui {

namespace {

// The explicit length keeps embedded zero bytes, and each byte becomes the character of the same
// code.
QString Qs(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

constexpr int kMenuFontPixels = 13;

}  // namespace

// An empty result is the signal for the key handlers to pass the event on to QWidget.
QString HandheldKeyName(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("Enter");
        case Qt::Key_F13:
            return QStringLiteral("F13");
        case Qt::Key_F15:
            return QStringLiteral("F15");
        case Qt::Key_Space:  // the trigger of a desktop keyboard without F13
            return QStringLiteral("Space");
        default:
            return {};
    }
}

MainWindow::MainWindow(program::Device& device, HandheldInputs& inputs, QtShell& shell, int scale,
                       std::function<void()> tick)
    : device_(device),
      shell_(shell),
      scale_(std::max(1, scale)),
      tick_(std::move(tick)),
      logic_(device, inputs, *this),
      pacer_(device.Scheduler(), device.Clock()) {
    setWindowTitle(QStringLiteral("Vantrel AEI"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    screen_ = new ScreenWidget(
        scale_, [this] { return logic_.Paint(); }, [this](int x, int y) { Tap(x, y); }, this);
    layout->addWidget(screen_);
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
    QFont font = menuBar_->font();
    font.setPixelSize(kMenuFontPixels * scale_);
    menuBar_->setFont(font);
    layout->addWidget(menuBar_);
    BuildMenus();
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setFocusPolicy(Qt::StrongFocus);

    // What asks for a repaint has changed something a tick may have to see (a read state, a queued message).
    shell_.SetRepaintCallback([this] {
        screen_->Refresh();
        Wake();
    });
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    timer_.stop();
    shell_.SetRepaintCallback(nullptr);
}

void MainWindow::BuildMenus() {
    for (const MenuBarMenu& menu : logic_.Menus()) {
        QMenu* dropDown = menuBar_->addMenu(Qs(menu.title));
        dropDown->setFont(menuBar_->font());
        for (const MenuBarItem& item : menu.items) {
            QAction* action = dropDown->addAction(Qs(item.text));
            action->setObjectName(QStringLiteral("command:%1").arg(item.id));
            action->setEnabled(item.enabled);
            const int id = item.id;
            QObject::connect(action, &QAction::triggered, this, [this, id] { Command(id); });
            // Should two entries share an id, both still send the command but only the later one
            // is found by EnableLockItem.
            actions_[id] = action;
        }
    }
}

template <typename Action>
auto MainWindow::UserAction(Action&& action) {
    // A tick runs inside the event loop of an open dialog too: only the outermost action closes the dialogs.
    struct End {
        MainWindow& window;
        ~End() {
            if (--window.actionDepth_ == 0) window.shell_.EndCommand();
            window.screen_->Refresh();
        }
    };
    ++actionDepth_;
    End end{*this};
    return action();
}

void MainWindow::StartTimer() { timer_.start(kFirstTickMs); }

void MainWindow::OnTimer() {
    if (ended_) return;
    pacer_.BeforeTick();
    UserAction([this] { tick_(); });
    if (!ended_ && !device_.Ended()) timer_.start(static_cast<int>(pacer_.AfterTick()));
}

void MainWindow::Wake() {
    // While a tick runs (a box it opened is up) the timer is not armed: the tick's end arms it.
    if (ended_ || !timer_.isActive()) return;
    if (const std::int64_t delay = pacer_.Wake(); delay >= 0) timer_.start(static_cast<int>(delay));
}

void MainWindow::Tap(int x, int y) {
    if (ended_) return;
    Wake();
    UserAction([&] { logic_.Tap(x, y); });
    Wake();
}

bool MainWindow::Key(const QString& name, bool down) {
    if (ended_) return false;
    Wake();
    const bool handled = UserAction([&] { return logic_.Key(name.toStdString(), down); });
    Wake();
    return handled;
}

bool MainWindow::Command(int id) {
    if (ended_) return false;
    Wake();
    const bool ran = UserAction([&] { return logic_.Command(id); });
    Wake();
    return ran;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            Wake();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Q && (event->modifiers() & Qt::ControlModifier)) {
        Command(1);  // Ctrl+Q: close without the quit sequence
        return;
    }
    const QString name = HandheldKeyName(event->key());
    if (name.isEmpty()) return QWidget::keyPressEvent(event);
    if (!event->isAutoRepeat()) Key(name, true);  // a held key is one press
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    const QString name = HandheldKeyName(event->key());
    if (name.isEmpty()) return QWidget::keyReleaseEvent(event);
    // Auto-repeat can send releases too; skipping them keeps one release for each press.
    if (!event->isAutoRepeat()) Key(name, false);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The desktop's close button asks the Quit question, so that the quit sequence saves and closes the devices.
    if (!ended_) Command(kQuitCommand);
    // The command may have set ended_ just now; if the user declined to quit, it is still false
    // and the window stays.
    if (ended_) {
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !ended_) {
        device_.Diagnostics().WriteMaintLog("Inactive");
    }
    QWidget::changeEvent(event);
}

int MainWindow::ShowPopupMenu(const std::vector<PopupItem>& items, const std::vector<bool>& available) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("popup"));
    menu.setFont(menuBar_->font());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(Qs(items[i].text));
        action->setObjectName(QStringLiteral("command:%1").arg(items[i].id));
        action->setData(items[i].id);
        action->setEnabled(i < available.size() && available[i]);
    }
    popup_ = &menu;
    const QPoint at = screen_->mapToGlobal(QPoint(kPopupMenuLeft * scale_, kPopupMenuTop * scale_));
    if (popupOpened_) {
        std::vector<std::string> texts;
        for (const PopupItem& item : items) {
            if (!item.IsSeparator()) texts.push_back(item.text);
        }
        // Once the menu is up (its exec has begun), so that whoever is told can choose from it.
        QTimer::singleShot(0, &menu, [this, texts] {
            if (popupOpened_) popupOpened_(texts);
        });
    }
    const QAction* chosen = menu.exec(at);
    popup_ = nullptr;
    return chosen ? chosen->data().toInt() : 0;
}

bool MainWindow::OpenWithViewer(const std::filesystem::path& file, std::string& code, std::string& text) {
    // The file name goes to xdg-open as one argument: no shell ever reads it.
    QProcess opener;
    opener.setProgram(QStringLiteral("xdg-open"));
    opener.setArguments({QString::fromStdString(file.string())});
    // Success means only that xdg-open was started, not that a viewer showed the file.
    if (opener.startDetached()) return true;
    code = std::to_string(static_cast<int>(opener.error()));
    text = opener.errorString().toStdString();
    return false;
}

// ended_ is set first so that a second call does nothing and closeEvent accepts without asking.
// Closing an open pop-up lets its exec return. The window's own close is posted, since this call
// can come from inside a logic operation that is still running.
void MainWindow::ProgramEnded() {
    if (ended_) return;
    ended_ = true;
    timer_.stop();
    shell_.ShutDown();
    if (popup_) popup_->close();
    QTimer::singleShot(0, this, [this] {
        close();
        QApplication::quit();
    });
}

void MainWindow::EnableLockItem(bool enabled) {
    const auto found = actions_.find(kLockSetupCommand);
    // The caller can only ask for enabling; the logic must also find the command available.
    if (found != actions_.end()) found->second->setEnabled(enabled && logic_.CommandAvailable(kLockSetupCommand));
}

QImage MainWindow::Screenshot() {
    const QImage screen = screen_->RenderAtScaleOne();
    // The bar is grabbed at the drawing scale and shrunk: 52 pixels at scale 2 become 26, never
    // less than one row.
    const QImage bar = menuBar_->grab().toImage().scaled(kClientWidth, std::max(1, menuBar_->height() / scale_),
                                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage whole(kClientWidth, kClientHeight + bar.height(), QImage::Format_RGB32);
    whole.fill(Qt::white);
    QPainter painter(&whole);
    painter.drawImage(0, 0, screen);
    painter.drawImage(0, kClientHeight, bar);
    painter.end();
    return whole;
}

}  // namespace ui
