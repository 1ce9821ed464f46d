/*
 * Runs command lines against the live window and answers them with one JSON object each. Run
 * splits a line, records it as a Pending in running_ and dispatches on the first word. Short
 * commands finish at the end of Run, while wait, scan and read return at once and finish from
 * timers, so the window's event loop keeps running. Replies go out through Finish alone, which
 * adds the events gathered since the last one. When a box or dialog opens meanwhile, Opened picks
 * the newest unanswered command and calls Finish for it.
 */
#include "app/reader/window_control.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <charconv>
#include <cmath>

#include "app/reader/program_state.h"
#include "app/reader/tag_argument.h"

namespace app {

namespace {

// 500 polls of 20 ms make the 10 seconds that the error texts below name, so a change here must
// reach those texts too. The scan and read steps count their polls separately, each from 0.
constexpr int kReadPollMs = 20;
constexpr int kMostReadPolls = 500;  // 10 seconds for the program to handle a trigger pull's tags
constexpr double kLongestWaitSeconds = 3600.0;

// True only when the whole text is a number that fits an int: "12x", "" and "+5" fail, "-5"
// passes. Use value only after true, since "12x" still stores 12.
bool ParseInt(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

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
    // The callback holds this object's address, so the object must live as long as the shell may
    // call it.
    parts_.shell.SetOpenedCallback([this](const std::string& kind, const std::string& caption,
                                          const std::string& text) { Opened(kind, caption, text); });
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

void WindowControl::Finish(const std::shared_ptr<Pending>& pending, bool ok, const std::string& error,
                           JsonObject extra) {
    // A command that was answered when its box opened comes here again at its own end and must not
    // reply twice.
    if (pending->replied) return;
    pending->replied = true;
    std::erase(running_, pending);
    JsonObject head;
    head.String("reply", pending->command).Bool("ok", ok);
    if (!error.empty()) head.String("error", error);
    std::string text = head.Text();
    text.pop_back();  // the members that follow join the object
    const std::string more = extra.Text();
    // Joins the extra members without their outer braces. An empty object has the size 2 and is
    // skipped, or a stray comma would follow. A plain success reads
    // {"reply":"tap","ok":true,"events":[]}.
    if (more.size() > 2) text += "," + more.substr(1, more.size() - 2);
    text += ",\"events\":" + TakeEvents() + "}";
    pending->reply(text);
}

// Searches from the back, where Run puts the newest command, because an earlier wait or read may
// still be running when a later command opens something. If no command is waiting, no reply is
// sent.
void WindowControl::Opened(const std::string& kind, const std::string& caption, const std::string& text) {
    // The command that opened the box or dialog answers now: the next one may be its answer.
    for (auto it = running_.rbegin(); it != running_.rend(); ++it) {
        if ((*it)->replied) continue;
        Finish(*it, true, {},
               JsonObject().Object("open",
                                   JsonObject().String("kind", kind).String("caption", caption).String("text", text)));
        return;
    }
}

void WindowControl::Run(const std::string& line, ui::ControlServer::Reply reply) {
    std::vector<ScriptToken> words;
    auto pending = std::make_shared<Pending>(Pending{"", std::move(reply), false});
    // Recorded before the dispatch, since a tap or menu command may open a box while its call is
    // still running, and Opened must find it here.
    running_.push_back(pending);
    // The command name is not yet set, so the reply to a split fault carries an empty one.
    if (auto fault = TokenizeScriptLine(line, words)) return Finish(pending, false, *fault);
    if (words.empty()) return Finish(pending, true, {});
    const std::string& name = words[0].text;
    pending->command = name;
    ui::MainWindow& window = parts_.window;
    // After the end only state still runs, so a script can look at the final data; even quit is
    // refused.
    if (parts_.device.Ended() && name != "state") return Finish(pending, false, "the program has ended");

    if (name == "read") return Read(words, pending);
    if (name == "scan") return Scan(words, pending);
    if (name == "wait") {
        double seconds = 0;
        const std::string text = words.size() == 2 ? words[1].text : std::string();
        char* end = nullptr;
        if (!text.empty()) seconds = std::strtod(text.c_str(), &end);
        // Written as !(seconds >= 0) to refuse "nan" too, which strtod accepts and which a test
        // for < 0 would let through. The upper limit refuses infinity and keeps the milliseconds,
        // 3600000 at most, within an int.
        if (text.empty() || end != text.c_str() + text.size() || !(seconds >= 0) || seconds > kLongestWaitSeconds) {
            return Finish(pending, false, "wait needs a number of seconds up to 3600, e.g. wait 1.5");
        }
        // The window is the timer's context object, so Qt drops the call if the window is
        // destroyed first. 1.5 seconds give 1500 ms.
        QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), &window,
                           [this, pending] { Finish(pending, true, {}); });
        return;
    }
    std::string error;
    JsonObject extra;
    if (name == "trigger") {
        if (words.size() != 2 || (words[1].text != "down" && words[1].text != "up")) {
            error = "trigger needs down or up";
        } else {
            window.Key("F13", words[1].text == "down");
        }
    } else if (name == "heading") {
        int degrees = -1;
        // "none" is tested before the parse and sent on as -1; a typed -1 fails the range check.
        if (words.size() != 2 ||
            (words[1].text != "none" && (!ParseInt(words[1].text, degrees) || degrees < 0 || degrees > 359))) {
            error = "heading needs DEGREES (0 to 359) or none";
        } else {
            parts_.compass.SetHeading(words[1].text == "none" ? -1 : degrees);
        }
    } else if (name == "tap") {
        int x = 0;
        int y = 0;
        if (words.size() != 3 || !ParseInt(words[1].text, x) || !ParseInt(words[2].text, y)) {
            error = "tap needs X and Y in client pixels";
        } else {
            window.Tap(x, y);
        }
    } else if (name == "key") {
        if (words.size() != 3 || (words[2].text != "down" && words[2].text != "up")) {
            error = "key needs a NAME and down or up";
        } else if (!window.Key(QString::fromStdString(words[1].text), words[2].text == "down")) {
            error = "the handheld has no key \"" + words[1].text + "\"";
        }
    } else if (name == "menu") {
        error = Menu(words);
    } else if (name == "answer") {
        if (words.size() != 2 || words[1].text.empty()) {
            error = "answer needs one BUTTON";
        } else if (!parts_.shell.Answer(words[1].text)) {
            error = "the open " + parts_.shell.OpenKind() + " has no button \"" + words[1].text + "\"";
        }
    } else if (name == "fill") {
        if (words.size() < 3 || words[1].text.empty()) {
            error = "fill needs a LABEL and a VALUE";
        } else if (!parts_.shell.Fill(words[1].text, FillValue(words))) {
            error = "the open dialog has no control \"" + words[1].text + "\" that takes \"" + FillValue(words) + "\"";
        }
    } else if (name == "state") {
        program::Device& d = parts_.device;
        JsonObject state =
            BuildProgramState(StateSources{d.Inventory().GetActiveTracks(), d.Inventory().GetPendingSpot(), d.Store(),
                                           d.Formats(), d.Diagnostics(), d.Shell()});
        state.StringArray("screenText", window.Logic().Paint().Texts());
        state.String("open", parts_.shell.OpenKind());
        extra.Object("state", state);
    } else if (name == "screenshot") {
        if (words.size() != 2 || words[1].text.empty()) {
            error = "screenshot needs a PATH";
        } else if (!window.Screenshot().save(QString::fromStdString(words[1].text), "PNG")) {
            error = "cannot write \"" + words[1].text + "\"";
        }
    } else if (name == "quit") {
        (void)parts_.shell.Answer("Yes");
        window.Command(ui::kQuitCommand);
        // Success is judged by the device's state right after the command, not by what Command
        // returns.
        if (!parts_.device.Ended()) error = "the program did not end";
    } else if (name == "clock") {
        error = "the window runs on the machine's clock";
    } else {
        error = "unknown command \"" + name + "\"";
    }
    // An empty error text means success, so each branch above only has to set one when it fails.
    Finish(pending, error.empty(), error, extra);
}

// Returns the error text, empty on success. While a pop-up menu is open, the ID is looked up there
// alone and never goes to the window's own commands.
std::string WindowControl::Menu(const Words& words) {
    int id = 0;
    if (words.size() != 2 || !ParseInt(words[1].text, id)) return "menu needs a command ID (a number)";
    if (QMenu* popup = parts_.window.OpenPopup()) {
        // The open pop-up menu: its item is chosen as a tap on it would choose it.
        QAction* item = popup->findChild<QAction*>(QStringLiteral("command:%1").arg(id));
        if (!item || !item->isEnabled()) return "the open pop-up menu has no item " + words[1].text;
        // Return triggers the highlighted item, so the item must be made active first. sendEvent
        // delivers before it returns, which is why the event can live on the stack.
        popup->setActiveAction(item);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(popup, &enter);
        return {};
    }
    if (!parts_.window.Command(id)) return "menu command " + words[1].text + " is not available in this program";
    return {};
}

void WindowControl::Scan(const Words& words, const std::shared_ptr<Pending>& pending) {
    if (words.size() != 2 || words[1].text.empty()) return Finish(pending, false, "scan needs a LABEL");
    StartScan(words[1].text, pending, 0);
}

// Calls itself through a timer until the scanner is open, so the stack does not grow and the
// window goes on working between polls.
void WindowControl::StartScan(const std::string& label, const std::shared_ptr<Pending>& pending, int polls) {
    // The scanner opens with the devices on the third tick: a scan sent before then waits for it.
    if (parts_.scanner.GetScannerStatus().scannerInactive != 0) {
        if (polls >= kMostReadPolls) return Finish(pending, false, "the barcode scanner did not open");
        QTimer::singleShot(kReadPollMs, &parts_.window,
                           [this, label, pending, polls] { StartScan(label, pending, polls + 1); });
        return;
    }
    // The label comes in front of the scanner and Enter is held until the scanner has read it.
    parts_.scannerApi.PresentLabel(label);
    // Counted before the key goes down; counted afterwards, a read completed during the press
    // would be missed.
    const int readsBefore = parts_.scannerApi.ReadsRequested();
    parts_.window.Key("Enter", true);
    WaitUntilScanned(pending, readsBefore, 0);
}

void WindowControl::WaitUntilScanned(const std::shared_ptr<Pending>& pending, int readsBefore, int polls) {
    QTimer::singleShot(kReadPollMs, &parts_.window, [this, pending, readsBefore, polls] {
        // Every completed read arms the next one: a new request means the label was taken.
        const bool read = parts_.scannerApi.ReadsRequested() > readsBefore;
        if (!read && polls < kMostReadPolls) return WaitUntilScanned(pending, readsBefore, polls + 1);
        // Enter is released after a timeout as well, so that the key does not stay down for the
        // next command.
        parts_.window.Key("Enter", false);
        Finish(pending, read, read ? std::string() : "the scanner did not read the label within 10 seconds");
    });
}

void WindowControl::Read(const Words& words, const std::shared_ptr<Pending>& pending) {
    if (words.size() < 2)
        return Finish(pending, false, "read needs at least one TAG (a quoted six-bit text or hex:BYTES)");
    std::vector<std::vector<std::uint8_t>> tags;
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::vector<std::uint8_t> bytes;
        // All tags are parsed before the trigger is touched, so a fault in the third one leaves
        // the reader as it was.
        if (auto fault = ParseTagArgument(words[i], bytes)) return Finish(pending, false, "read: " + *fault);
        tags.push_back(std::move(bytes));
    }
    // The list is shared and constant, so the retries pass on one copy however often they poll.
    PullTrigger(std::make_shared<const Tags>(std::move(tags)), pending, 0);
}

void WindowControl::PullTrigger(const std::shared_ptr<const Tags>& tags, const std::shared_ptr<Pending>& pending,
                                int polls) {
    // The tags come into the antenna's field and the trigger is pulled; it is released once they are read. A
    // read waits while an earlier one still holds the trigger.
    if (parts_.rfid.TriggerCallbackRegistered() && !parts_.rfid.TriggerPressed()) {
        parts_.rfid.PresentTags(*tags);
        // If the press is refused, control falls to the retry below, which presents the tags
        // again. The wait for the read counts from 0, so it gets its full time however long the
        // start took.
        if (parts_.rfid.PressTrigger()) return WaitUntilRead(pending, 0);
    }
    // The reader starts on the program's third tick: a read sent before then waits for it.
    if (polls >= kMostReadPolls) {
        // A refused press has left its tags presented; they must not turn up in a later read.
        parts_.rfid.ClearTags();
        return Finish(pending, false, "the RF reader did not start (its trigger goes nowhere)");
    }
    QTimer::singleShot(kReadPollMs, &parts_.window,
                       [this, tags, pending, polls] { PullTrigger(tags, pending, polls + 1); });
}

void WindowControl::WaitUntilRead(const std::shared_ptr<Pending>& pending, int polls) {
    QTimer::singleShot(kReadPollMs, &parts_.window, [this, pending, polls] {
        // All three must hold in the same poll: the reader may have no tags waiting while raw
        // reads are still queued for the program.
        const bool handled = parts_.rfid.TagsWaiting() == 0 && parts_.device.RawReads().Empty() &&
                             parts_.reader.RFReadState() != devices::kReading;
        if (!handled && polls < kMostReadPolls) return WaitUntilRead(pending, polls + 1);
        // Done after a timeout too: PullTrigger waits for a free trigger, so one left pressed
        // would block the reads that follow.
        parts_.rfid.ReleaseTrigger();
        parts_.rfid.ClearTags();
        // The release reaches the window as an event; the reply follows it.
        QTimer::singleShot(kReadPollMs, &parts_.window, [this, pending, handled] {
            Finish(pending, handled,
                   handled ? std::string() : "the program did not handle every read within 10 seconds");
        });
    });
}

}  // namespace app
