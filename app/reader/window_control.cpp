#include "app/reader/window_control.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <chrono>

#include "app/reader/program_state.h"
#include "core/store/store.h"
#include "inventory/inventory.h"
#include "tags/raw_read_queue.h"
#include "tags/tag_format.h"

namespace app {

namespace {

constexpr int kReadPollMs = 20;
constexpr int kMostReadPolls = 500;  // 10 seconds for the program to handle a trigger pull's tags

}  // namespace

// One command that awaits its reply. running_ and the timer callbacks share it, so it lives until
// the last of them lets go. The replied flag keeps the reply to one, though both an opened box and
// the command's own end may ask for it.
struct WindowControl::Pending {
    std::string command;
    ui::ControlServer::Reply reply;
    bool replied = false;
};

WindowControl::WindowControl(const Parts& parts) : parts_(parts) {
    parts_.shell.SetOpenedCallback([this](const std::string& kind, const std::string& caption,
                                          const std::string& text) { Opened(kind, caption, text); });
    parts_.window.SetPopupOpenedCallback([this](const std::vector<std::string>& items) { PopupOpened(items); });
}

// Empties the event buffer and returns its lines as a JSON array, so an event appears in one reply
// only. The lines go in unparsed and must each be complete JSON already: {"event":"a"} and
// {"event":"b"} become [{"event":"a"},{"event":"b"}].
std::string WindowControl::TakeEvents() {
    const std::string lines = events_.str();
    events_.str({});
    events_.clear();
    if (parts_.echo) {
        *parts_.echo << lines;
        parts_.echo->flush();
    }
    std::string array = "[";
    std::size_t from = 0;
    while (from < lines.size()) {
        std::size_t end = lines.find('\n', from);
        if (end == std::string::npos) end = lines.size();
        if (end > from) {
            // The array starts as "[", so a size above 1 means that an element is already there.
            if (array.size() > 1) array += ',';
            array.append(lines, from, end - from);
        }
        from = end + 1;
    }
    return array + "]";
}

void WindowControl::Finish(const std::shared_ptr<Pending>& pending, const CommandResult& result) {
    if (pending->replied) return;
    pending->replied = true;
    parts_.window.Wake();
    std::erase(running_, pending);
    for (const std::string& warning : result.warnings) transcript_.Warning(warning);
    JsonObject head;
    head.String("reply", pending->command).Bool("ok", result.error.empty());
    if (!result.error.empty()) head.String("error", result.error);
    std::string text = head.Text();
    text.pop_back();  // the members that follow join the object
    const std::string more = result.extra.Text();
    if (more.size() > 2) text += "," + more.substr(1, more.size() - 2);
    text += ",\"events\":" + TakeEvents() + "}";
    pending->reply(text);
}

void WindowControl::Opened(const std::string& kind, const std::string& caption, const std::string& text) {
    // The command that opened the box or dialog answers now: the next one may be its answer.
    for (auto it = running_.rbegin(); it != running_.rend(); ++it) {
        if ((*it)->replied) continue;
        CommandResult opened;
        opened.extra.Object("open", JsonObject().String("kind", kind).String("caption", caption).String("text", text));
        Finish(*it, opened);
        return;
    }
}

void WindowControl::Run(const std::string& line, ui::ControlServer::Reply reply) {
    // A command may change what the coming ticks have to do: a sleeping window timer wakes.
    parts_.window.Wake();
    auto pending = std::make_shared<Pending>(Pending{"", std::move(reply), false});
    // The command's name is known before it runs, for the reply of a box it opens on the way.
    std::vector<ScriptToken> words;
    if (TokenizeScriptLine(line, words).ok() && !words.empty()) pending->command = words[0].text;
    if (parts_.device.Ended() && !words.empty() && pending->command != "state") {
        return Finish(pending, CommandResult::Failed("the program has ended"));
    }
    running_.push_back(pending);
    interpreter_.Run(line,
                     [this, pending](const std::string&, const CommandResult& result) { Finish(pending, result); });
}

void WindowControl::Clock(const platform::LocalTime&, CommandDone done) {
    done(CommandResult::Failed("the window runs on the machine's clock"));
}

void WindowControl::Wait(std::int64_t milliseconds, CommandDone done) {
    QTimer::singleShot(std::chrono::milliseconds(milliseconds), &parts_.window, [done] { done({}); });
}

void WindowControl::Settle(std::int64_t, const std::string&, CommandDone done) {
    done(CommandResult::Failed("the command \"settle\" is not available in the window"));
}

void WindowControl::Trigger(bool down, CommandDone done) {
    parts_.window.Key("F13", down);
    done({});
}

void WindowControl::Key(const std::string& name, bool down, CommandDone done) {
    if (RefusedUnderBox("key", done)) return;
    if (!parts_.window.Key(QString::fromStdString(name), down)) {
        return done(CommandResult::Failed("the key \"" + name + "\" is not a key of the handheld"));
    }
    done({});
}

void WindowControl::Heading(std::optional<int> degrees, CommandDone done) {
    parts_.compass.SetHeading(degrees.value_or(-1));
    done({});
}

void WindowControl::Answer(const std::string& button, CommandDone done) {
    // Never queued for a box to come: a stray answer would wait and press a button of some later question.
    switch (parts_.shell.PressOpen(button)) {
        case ui::QtShell::Press::Pressed:
            return done({});
        case ui::QtShell::Press::NoSuchButton:
            return done(
                CommandResult::Failed("the open " + parts_.shell.OpenKind() + " has no button \"" + button + "\""));
        case ui::QtShell::Press::NothingOpen:
            break;
    }
    done(CommandResult::Failed("no box or dialog is open to answer \"" + button + "\""));
}

bool WindowControl::RefusedUnderBox(const std::string& command, const CommandDone& done) {
    // The main window takes no input under a box (the person has to answer it first).
    if (!parts_.shell.BoxOpen()) return false;
    done(CommandResult::Failed("a box is open (\"" + parts_.shell.OpenCaption() + "\"): answer it before " + command));
    return true;
}

void WindowControl::Fill(const std::string& label, const std::string& value, CommandDone done) {
    if (!parts_.shell.Fill(label, value)) {
        return done(
            CommandResult::Failed("the open dialog has no control \"" + label + "\" that takes \"" + value + "\""));
    }
    done({});
}

void WindowControl::Menu(int id, CommandDone done) {
    if (RefusedUnderBox("menu", done)) return;
    if (QMenu* popup = parts_.window.OpenPopup()) {
        // The open pop-up menu: its item is chosen as a tap on it would choose it.
        QAction* item = popup->findChild<QAction*>(QStringLiteral("command:%1").arg(id));
        if (!item || !item->isEnabled()) {
            return done(CommandResult::Failed("the open pop-up menu has no item " + std::to_string(id)));
        }
        popup->setActiveAction(item);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(popup, &enter);
        return done({});
    }
    if (!parts_.window.Command(id)) return done(CommandResult::Failed(MenuCommandNotAvailable(std::to_string(id))));
    done({});
}

void WindowControl::Tap(int x, int y, CommandDone done) {
    if (RefusedUnderBox("tap", done)) return;
    if (QMenu* popup = parts_.window.OpenPopup()) {
        // A tap with the pop-up menu open lands on it: on an item it chooses that item, elsewhere it closes it.
        const int scale = parts_.window.Scale();
        const QPoint global = parts_.window.Screen().mapToGlobal(QPoint(x * scale, y * scale));
        QAction* item = popup->actionAt(popup->mapFromGlobal(global));
        if (item && item->isEnabled() && !item->isSeparator()) {
            popup->setActiveAction(item);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(popup, &enter);
        } else {
            popup->close();
        }
        return done({});
    }
    parts_.window.Tap(x, y);
    done({});
}

void WindowControl::PopupOpened(const std::vector<std::string>& items) {
    // The tap that opened the pop-up menu replies now with its items; a following menu ID chooses one.
    transcript_.Popup(items);
    for (auto it = running_.rbegin(); it != running_.rend(); ++it) {
        if ((*it)->replied) continue;
        CommandResult opened;
        opened.extra.StringArray("popup", items);
        Finish(*it, opened);
        return;
    }
}

void WindowControl::State(CommandDone done) {
    program::Device& d = parts_.device;
    JsonObject state = BuildProgramState(StateSources{d.Inventory().GetActiveTracks(), d.Inventory().GetPendingSpot(),
                                                      d.Store(), d.Formats(), d.Diagnostics(), d.Shell(), &d.Sites()});
    state.StringArray("screenText", parts_.window.Logic().Paint().Texts());
    state.String("open", parts_.shell.OpenKind());
    state.Number("paints", parts_.window.Screen().Paints());
    CommandResult result;
    result.extra.Object("state", state);
    done(std::move(result));
}

void WindowControl::Screenshot(const std::string& path, CommandDone done) {
    if (!parts_.window.Screenshot().save(QString::fromStdString(path), "PNG")) {
        return done(CommandResult::Failed("cannot write \"" + path + "\""));
    }
    done({});
}

void WindowControl::Quit(CommandDone done) {
    // Under a box its "Yes" would go to that box instead of the Quit question.
    if (RefusedUnderBox("quit", done)) return;
    (void)parts_.shell.Answer("Yes");  // queued for the question that follows: never refused
    parts_.window.Command(ui::kQuitCommand);
    if (!parts_.device.Ended()) return done(CommandResult::Failed("the program did not end"));
    done({});
}

void WindowControl::Scan(const std::string& label, CommandDone done) { StartScan(label, done, 0); }

void WindowControl::StartScan(const std::string& label, const CommandDone& done, int polls) {
    // The scanner opens with the devices on the third tick: a scan sent before then waits for it.
    if (parts_.scanner.GetScannerStatus().scannerInactive != 0) {
        if (polls >= kMostReadPolls) return done(CommandResult::Failed("the barcode scanner did not open"));
        QTimer::singleShot(kReadPollMs, &parts_.window,
                           [this, label, done, polls] { StartScan(label, done, polls + 1); });
        return;
    }
    // The label comes in front of the scanner and Enter is held until the scanner has read it.
    parts_.scannerApi.PresentLabel(label);
    const int readsBefore = parts_.scannerApi.ReadsRequested();
    parts_.window.Key("Enter", true);
    WaitUntilScanned(done, readsBefore, 0);
}

void WindowControl::WaitUntilScanned(const CommandDone& done, int readsBefore, int polls) {
    QTimer::singleShot(kReadPollMs, &parts_.window, [this, done, readsBefore, polls] {
        // Every completed read arms the next one: a new request means the label was taken.
        const bool read = parts_.scannerApi.ReadsRequested() > readsBefore;
        if (!read && polls < kMostReadPolls) return WaitUntilScanned(done, readsBefore, polls + 1);
        parts_.window.Key("Enter", false);
        done(read ? CommandResult{} : CommandResult::Failed("the scanner did not read the label within 10 seconds"));
    });
}

void WindowControl::Read(Tags tags, CommandDone done) {
    PullTrigger(std::make_shared<const Tags>(std::move(tags)), done, 0);
}

void WindowControl::PullTrigger(const std::shared_ptr<const Tags>& tags, const CommandDone& done, int polls) {
    // The tags come into the antenna's field and the trigger is pulled; it is released once they are read. A
    // read waits while an earlier one still holds the trigger.
    if (parts_.rfid.TriggerCallbackRegistered() && !parts_.rfid.TriggerPressed()) {
        parts_.rfid.PresentTags(*tags);
        if (parts_.rfid.PressTrigger()) return WaitUntilRead(done, 0);
    }
    // The reader starts on the program's third tick: a read sent before then waits for it.
    if (polls >= kMostReadPolls) {
        parts_.rfid.ClearTags();
        return done(CommandResult::Failed("the RF reader did not start (its trigger goes nowhere)"));
    }
    QTimer::singleShot(kReadPollMs, &parts_.window, [this, tags, done, polls] { PullTrigger(tags, done, polls + 1); });
}

void WindowControl::WaitUntilRead(const CommandDone& done, int polls) {
    QTimer::singleShot(kReadPollMs, &parts_.window, [this, done, polls] {
        const bool handled = parts_.rfid.TagsWaiting() == 0 && parts_.device.RawReads().Empty() &&
                             parts_.reader.RFReadState() != devices::kReading;
        if (!handled && polls < kMostReadPolls) return WaitUntilRead(done, polls + 1);
        parts_.rfid.ReleaseTrigger();
        parts_.rfid.ClearTags();
        // The release reaches the window as an event; the reply follows it.
        QTimer::singleShot(kReadPollMs, &parts_.window, [done, handled] {
            done(handled ? CommandResult{}
                         : CommandResult::Failed("the program did not handle every read within 10 seconds"));
        });
    });
}

}  // namespace app
