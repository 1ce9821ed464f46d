// The window program driven over its control socket as a script or a person at a terminal drives it: the real
// aei-reader with its Qt widgets on the offscreen platform, a real local socket, --send-control as the client.
// Boxes and dialogs opened by a command stay up while the next command (from a new connection or the same one)
// answers them; the window outlives every client that goes away meanwhile.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/json_reader.h"
#include "tests/app/reader_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using readertest::ShellQuote;

// The window program in a process of its own, in the folder given, stopped at the end of the test if still
// running. Freed memory is overwritten in the sanitizer build, so that a use after free faults at once.
class WindowRun {
  public:
    // more: further arguments, already quoted for the shell.
    WindowRun(const std::string& folder, const std::string& dataDir, const std::string& control, const std::string& out,
              const std::string& more = "") {
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1:max_free_fill_size=1048576", 1);
        ::setenv("TSAN_OPTIONS", "halt_on_error=1:suppressions=" AEI_SOURCE_DIR "/tests/app/qt.tsan.supp", 1);
        const std::string command = "exec " + ShellQuote(readertest::kReader) + " --data-dir " + ShellQuote(dataDir) +
                                    " --scale 1 --control " + ShellQuote(control) + more + " >" + ShellQuote(out) +
                                    " 2>&1";
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ~WindowRun() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The exit status (128 + the signal for one that killed it), waiting at most that long; -1 while it runs.
    int Wait(std::chrono::seconds most) {
        const auto until = std::chrono::steady_clock::now() + most;
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                waited_ = true;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return status_;
            }
            if (waited_) return status_;
            if (std::chrono::steady_clock::now() >= until) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

  private:
    pid_t pid_ = -1;
    bool waited_ = false;
    int status_ = -1;
};

// One connection to the control socket, kept open across commands.
class Connection {
  public:
    ~Connection() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Open(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    bool Write(const std::string& text) {
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    // The next reply line as JSON (null when none came within 20 seconds or it is no JSON object).
    jsontest::Value Reply() {
        std::string line;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                break;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd readable{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) return {};
            char chunk[65536];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return {};
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
        replies_ += line + "\n";
        const auto value = jsontest::Parse(line);
        EXPECT_TRUE(value.has_value()) << "not one JSON object: " << line.substr(0, 300);
        return value.value_or(jsontest::Value{});
    }
    jsontest::Value Send(const std::string& line) { return Write(line + "\n") ? Reply() : jsontest::Value{}; }
    // Every reply line read so far.
    const std::string& Replies() const { return replies_; }

  private:
    int fd_ = -1;
    std::string buffer_;
    std::string replies_;
};

bool Ok(const jsontest::Value& reply) { return reply.Has("ok") && reply["ok"].boolean; }

// Waits until the window listens on its control socket.
bool Listening(const std::string& path, WindowRun& run) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    while (std::chrono::steady_clock::now() < until && run.Wait(std::chrono::seconds(0)) < 0) {
        Connection probe;
        if (probe.Open(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

struct SendRun {
    int status = -1;
    jsontest::Value reply;
    std::string out;
};

// aei-reader --send-control with these words, each given as one argument.
SendRun SendControl(const std::string& socket, const std::vector<std::string>& words) {
    std::string command = ShellQuote(readertest::kReader) + " --send-control " + ShellQuote(socket);
    for (const std::string& word : words) command += " " + ShellQuote(word);
    const testsupport::ShellRun shell = testsupport::RunShell(command + " 2>&1");
    SendRun run{shell.status, {}, shell.out};
    if (const auto value = jsontest::Parse(shell.out.substr(0, shell.out.find('\n')))) run.reply = *value;
    return run;
}

// The window on a fresh data folder; its control socket is named by the full path, or relative to the folder the
// window runs in.
struct WindowFixture {
    explicit WindowFixture(bool relative = false)
        : run(temp.Path().string(), temp.File("data"), relative ? "control" : socket, temp.File("window.out")) {}

    testsupport::TempFolder temp;
    const std::string socket = temp.File("control");
    WindowRun run;

    void Start() {
        ASSERT_TRUE(Listening(socket, run)) << "the window's control socket; it printed:\n" << temp.Read("window.out");
    }
    // The window still takes commands, with nothing open.
    void ExpectUpAndIdle(const std::string& after) {
        const SendRun state = SendControl(socket, {"state"});
        ASSERT_EQ(state.status, 0) << after << ": " << state.out << "\nthe window printed:\n"
                                   << temp.Read("window.out");
        EXPECT_EQ(state.reply["state"]["open"].text, "") << after;
    }
    void Quit() {
        const SendRun quit = SendControl(socket, {"quit"});
        EXPECT_EQ(quit.status, 0) << quit.out;
        EXPECT_EQ(run.Wait(std::chrono::seconds(30)), 0) << temp.Read("window.out");
    }
};

struct Step {
    std::vector<std::string> words;
    std::string opens;  // the caption of the box or dialog whose opening the reply tells ("" for none)
};

TEST(ReaderControlSocketTest, BoxesAndDialogsOpenedOverTheSocketAreAnsweredByTheNextClient) {
    WindowFixture window;
    ASSERT_NO_FATAL_FAILURE(window.Start());
    // Each step is a client of its own that goes away once it has its reply, while the box or dialog it opened
    // is still up.
    const std::vector<std::vector<Step>> sequences = {
        {{{"menu", "40046"}, "Request Last Tag"}, {{"answer", "OK"}, ""}},
        {{{"menu", "40046"}, "Request Last Tag"}, {{"answer", "OK"}, ""}},
        {{{"menu", "40046"}, "Request Last Tag"}, {{"answer", "OK"}, ""}},
        {{{"menu", "40087"}, "Request Transmission"}, {{"answer", "OK"}, ""}},
        {{{"menu", "40087"}, "Request Transmission"}, {{"answer", "OK"}, ""}},
        {{{"menu", "40069"}, "Communications Setup"},
         {{"answer", "Email Setup"}, ""},
         {{"answer", "Cancel"}, ""},
         {{"answer", "Finish"}, ""}},
        {{{"menu", "40069"}, "Communications Setup"},
         {{"answer", "Email Setup"}, ""},
         {{"answer", "Cancel"}, ""},
         {{"answer", "Finish"}, ""}},
    };
    for (std::size_t s = 0; s < sequences.size(); ++s) {
        for (const Step& step : sequences[s]) {
            const std::string name = "sequence " + std::to_string(s) + ", " + step.words[0] + " " + step.words[1];
            const SendRun sent = SendControl(window.socket, step.words);
            ASSERT_EQ(sent.status, 0) << name << ": " << sent.out << "\nthe window printed:\n"
                                      << window.temp.Read("window.out");
            if (!step.opens.empty()) {
                ASSERT_TRUE(sent.reply.Has("open")) << name << ": " << sent.out;
                EXPECT_EQ(sent.reply["open"]["caption"].text, step.opens) << name;
            }
        }
        window.ExpectUpAndIdle("sequence " + std::to_string(s));
    }

    // A word holding a line break is refused before anything is sent: it would be a second command.
    const SendRun smuggled = SendControl(window.socket, {"scan", "LBL\nquit"});
    EXPECT_EQ(smuggled.status, 2) << smuggled.out;
    EXPECT_NE(smuggled.out.find("line break"), std::string::npos) << smuggled.out;
    const SendRun carriage = SendControl(window.socket, {"answer", "OK\r"});
    EXPECT_EQ(carriage.status, 2) << carriage.out;
    window.ExpectUpAndIdle("the refused words");
    window.Quit();
}

TEST(ReaderControlSocketTest, OnePersistentConnectionAnswersItsOwnDialogsAndHidesThePasswords) {
    WindowFixture window;
    ASSERT_NO_FATAL_FAILURE(window.Start());
    Connection control;
    ASSERT_TRUE(control.Open(window.socket));

    // The answer to a dialog comes as the next line of the same connection, read while the dialog is open.
    const jsontest::Value setup = control.Send("menu 40069");
    ASSERT_TRUE(Ok(setup)) << control.Replies();
    ASSERT_TRUE(setup.Has("open")) << control.Replies();
    EXPECT_EQ(setup["open"]["caption"].text, "Communications Setup");
    EXPECT_TRUE(Ok(control.Send("answer \"Email Setup\""))) << control.Replies();
    EXPECT_TRUE(Ok(control.Send("fill \"User Name\" yard"))) << control.Replies();
    EXPECT_TRUE(Ok(control.Send("fill Password S3cretPw!"))) << control.Replies();
    const jsontest::Value open = control.Send("state");
    EXPECT_EQ(open["state"]["open"].text, "dialog") << control.Replies();
    EXPECT_TRUE(Ok(control.Send("answer OK"))) << control.Replies();
    EXPECT_TRUE(Ok(control.Send("answer Finish"))) << control.Replies();
    // Two lines in one write: the box the first opens is answered by the second.
    ASSERT_TRUE(control.Write("menu 40087\nanswer OK\n"));
    const jsontest::Value box = control.Reply();
    EXPECT_TRUE(box.Has("open")) << control.Replies();
    EXPECT_TRUE(Ok(control.Reply())) << control.Replies();
    const jsontest::Value idle = control.Send("state");
    EXPECT_EQ(idle["state"]["open"].text, "") << control.Replies();

    bool passwordShown = false;
    for (const std::string& line : testsupport::Lines(control.Replies())) {
        const auto reply = jsontest::Parse(line);
        if (!reply || !reply->Has("events")) continue;
        for (const jsontest::Value& event : (*reply)["events"].items) {
            if (!event.Has("controls") || event["name"].text != "Email Setup") continue;
            for (const jsontest::Value& control : event["controls"].items) {
                if (control["label"].text != "Password") continue;
                passwordShown = true;
                EXPECT_EQ(control["value"].text, "***");
            }
        }
    }
    EXPECT_TRUE(passwordShown) << "the Email Setup dialog's event with its controls: " << control.Replies();
    EXPECT_EQ(control.Replies().find("S3cretPw!"), std::string::npos) << "no reply holds the password";

    // A line longer than 64 KiB is refused whole, and the connection goes on.
    ASSERT_TRUE(control.Write("tap 1 " + std::string(70 * 1024, '1') + "\nstate\n"));
    const jsontest::Value tooLong = control.Reply();
    EXPECT_FALSE(Ok(tooLong)) << control.Replies().substr(control.Replies().size() - 300);
    EXPECT_EQ(tooLong.Has("error") ? tooLong["error"].text : "", "line too long");
    const jsontest::Value after = control.Reply();
    EXPECT_TRUE(Ok(after));
    EXPECT_EQ(after.Has("reply") ? after["reply"].text : "", "state");

    // A second window with the same control path refuses to start; the first keeps its socket.
    testsupport::TempFolder other;
    WindowRun second(other.Path().string(), other.File("data"), window.socket, other.File("window.out"));
    EXPECT_EQ(second.Wait(std::chrono::seconds(20)), 2) << other.Read("window.out");
    EXPECT_NE(other.Read("window.out").find("another program listens on it"), std::string::npos)
        << other.Read("window.out");
    EXPECT_TRUE(Ok(control.Send("state")));
    window.ExpectUpAndIdle("the second window");

    const std::string transcript = window.temp.Read("window.out");
    EXPECT_EQ(transcript.find("S3cretPw!"), std::string::npos) << "nor the window's own transcript";
    window.Quit();
}

TEST(ReaderControlSocketTest, AControlPathWithoutAFolderIsInTheFolderTheWindowRunsIn) {
    WindowFixture window(true);
    ASSERT_NO_FATAL_FAILURE(window.Start());
    window.ExpectUpAndIdle("the relative path");
    window.Quit();
}

TEST(ReaderControlSocketTest, ACommandThatCannotRunGivesTheSameErrorInTheWindowAsHeadless) {
    // Lines the script language itself refuses, whichever program runs them.
    const std::vector<std::string> bad = {
        "bogus",
        "read",
        "read \"lower case tag\"",
        "read hex:123",
        "wait",
        "wait -1",
        "wait 1e3",
        "wait 700000",
        "settle 1 2",
        "clock tomorrow 10:00:00",
        "heading 360",
        "heading north",
        "answer",
        "fill OnlyALabel",
        "menu",
        "menu 99999",
        "state now",
        "quit now",
        "trigger sideways",
        "scan",
        "tap 10",
        "key F13",
        "key Tab down",
        "screenshot",
        "read \"unterminated",
    };
    readertest::ReaderSession session;
    std::string script;
    for (const std::string& line : bad) script += line + "\n";
    const readertest::ReaderRun headless = session.RunScript(script);
    ASSERT_EQ(headless.status, 0) << headless.err;
    std::vector<std::string> headlessErrors;
    for (const jsontest::Value& error : headless.Of("error")) {
        const std::string& text = error["text"].text;
        const std::size_t colon = text.find(": ");
        headlessErrors.push_back(colon == std::string::npos ? text : text.substr(colon + 2));
    }

    WindowFixture window;
    ASSERT_NO_FATAL_FAILURE(window.Start());
    Connection control;
    ASSERT_TRUE(control.Open(window.socket));
    std::vector<std::string> windowErrors;
    for (const std::string& line : bad) {
        const jsontest::Value reply = control.Send(line);
        EXPECT_FALSE(Ok(reply)) << line;
        windowErrors.push_back(reply.Has("error") ? reply["error"].text : "");
    }
    EXPECT_EQ(windowErrors, headlessErrors);
    window.ExpectUpAndIdle("the refused lines");
    window.Quit();
}

}  // namespace

namespace {

// Whether some event of the reply is a dialog of that name answered with that button.
bool DialogAnswered(const jsontest::Value& reply, const std::string& name, const std::string& button) {
    if (!reply.Has("events")) return false;
    for (const jsontest::Value& event : reply["events"].items) {
        if (event.Has("name") && event["name"].text == name && event["answer"].text == button) return true;
    }
    return false;
}

TEST(ReaderControlSocketTest, AnAnswerOrInputThatNoOpenBoxTakesIsRefusedAndPressesNothing) {
    WindowFixture window;
    ASSERT_NO_FATAL_FAILURE(window.Start());
    Connection control;
    ASSERT_TRUE(control.Open(window.socket));

    // Stray answers are not kept for a question to come.
    for (const std::string stray : {"answer Yes", "answer OK"}) {
        const jsontest::Value reply = control.Send(stray);
        EXPECT_FALSE(Ok(reply)) << stray << ": " << control.Replies();
        EXPECT_EQ(reply.Has("error") ? reply["error"].text : "",
                  "no box or dialog is open to answer \"" + stray.substr(7) + "\"");
    }
    // Nor pressed on the dialog that opens next; an answer that names no button of the open dialog presses
    // none of its buttons either.
    const jsontest::Value setup = control.Send("menu 40041");
    ASSERT_TRUE(setup.Has("open")) << control.Replies();
    EXPECT_EQ(setup["open"]["caption"].text, "Track Setup");
    const jsontest::Value notAButton = control.Send("answer OK");
    EXPECT_FALSE(Ok(notAButton)) << control.Replies();
    EXPECT_EQ(notAButton.Has("error") ? notAButton["error"].text : "", "the open dialog has no button \"OK\"");
    EXPECT_TRUE(Ok(control.Send("answer Finish")))
        << "Track Setup itself is still the open dialog: " << control.Replies();
    const jsontest::Value closed = control.Send("state");
    EXPECT_EQ(closed["state"]["open"].text, "") << control.Replies();
    EXPECT_TRUE(DialogAnswered(closed, "Track Setup", "Finish")) << control.Replies();
    EXPECT_FALSE(DialogAnswered(closed, "Track Setup", "Add")) << control.Replies();

    const jsontest::Value box = control.Send("menu 40046");
    ASSERT_TRUE(box.Has("open")) << control.Replies();
    EXPECT_EQ(box["open"]["caption"].text, "Request Last Tag");
    EXPECT_EQ(control.Send("state")["state"]["open"].text, "box") << "the box waits for its own answer";

    // Under the box the main window takes nothing; the box stays up.
    for (const std::string input : {"menu 40087", "tap 120 150", "key Space down", "key Enter down", "quit"}) {
        const jsontest::Value reply = control.Send(input);
        EXPECT_FALSE(Ok(reply)) << input << ": " << control.Replies();
        EXPECT_NE(
            reply.Has("error") ? reply["error"].text.find("a box is open (\"Request Last Tag\")") : std::string::npos,
            std::string::npos)
            << input << ": " << control.Replies();
        EXPECT_EQ(control.Send("state")["state"]["open"].text, "box") << input;
    }
    const jsontest::Value wrong = control.Send("answer Finish");
    EXPECT_FALSE(Ok(wrong)) << control.Replies();
    EXPECT_EQ(wrong.Has("error") ? wrong["error"].text : "", "the open box has no button \"Finish\"");
    EXPECT_TRUE(Ok(control.Send("answer OK"))) << control.Replies();
    EXPECT_EQ(control.Send("state")["state"]["open"].text, "") << control.Replies();

    window.ExpectUpAndIdle("the refused answers");
    window.Quit();
}

TEST(ReaderControlSocketTest, ATapOnMenuRepliesWithThePopupItemsAndTheNextCommandChoosesOrClosesIt) {
    WindowFixture window;
    ASSERT_NO_FATAL_FAILURE(window.Start());
    Connection control;
    ASSERT_TRUE(control.Open(window.socket));
    ASSERT_TRUE(Ok(control.Send("read " + readertest::TrackTag('N', 1, "A1")))) << control.Replies();

    const std::vector<std::string> expected = {"Start Track Inventory",   "End Track A1's Inventory",
                                               "Manually Enter Tag Info", "Display Last Vehicle Tag",
                                               "Display Last Spot Tag",   "Display Last Barcode"};
    struct Case {
        std::string next;  // the command that follows the tap on Menu, with the pop-up up
        int screenAfter;   // the screen shown once it is done (-1: the one before)
    };
    const std::vector<Case> cases = {
        {"tap 5 5", -1},   // outside the menu: it closes, nothing chosen
        {"menu 1014", 6},  // Display Last Barcode
    };
    for (const Case& c : cases) {
        const jsontest::Value before = control.Send("state");
        const jsontest::Value tap = control.Send("tap 119 245");
        ASSERT_TRUE(Ok(tap)) << c.next << ": " << control.Replies();
        ASSERT_TRUE(tap.Has("popup")) << c.next << ": the reply comes while the pop-up is up: " << control.Replies();
        std::vector<std::string> items;
        for (const jsontest::Value& item : tap["popup"].items) items.push_back(item.text);
        EXPECT_EQ(items, expected) << c.next;
        EXPECT_TRUE(Ok(control.Send(c.next))) << c.next << ": " << control.Replies();
        const jsontest::Value after = control.Send("state");
        const std::int64_t screen = after["state"]["currentScreen"].number;
        EXPECT_EQ(screen, c.screenAfter < 0 ? before["state"]["currentScreen"].number : c.screenAfter)
            << c.next << ": " << control.Replies();
    }
    window.ExpectUpAndIdle("the pop-up menus");
    window.Quit();
}

}  // namespace

namespace {

void WriteText(const testsupport::TempFolder& temp, const std::string& name, const std::string& text) {
    std::ofstream(temp.File(name), std::ios::binary) << text;
}

// The vehicles of the state's track of that name (-1 when the track is not in use).
int VehiclesOn(const jsontest::Value& reply, const std::string& track) {
    if (!reply.Has("state")) return -1;
    for (const jsontest::Value& t : reply["state"]["tracks"].items) {
        if (t["name"].text == track) return static_cast<int>(t["vehicles"].items.size());
    }
    return -1;
}

TEST(ReaderControlSocketTest, EachPullOfTheKeyboardTriggerReadsTheNextGroupOfTheWalkOfTags) {
    const std::string walk = "# the clerk's walk: one trigger pull a line\n" + readertest::TrackTag('N', 1, "A1") +
                             "\n\n" + readertest::Railcar("UP", 12345) + " " + readertest::Railcar("TTX", 998877) +
                             "\n" + readertest::Railcar("GATX", 20021) + "\n";
    struct Case {
        std::string name;
        bool byAccounts;  // named by "maker accounts.conf" rather than --tags
    };
    for (const Case& c : std::vector<Case>{{"--tags", false}, {"maker accounts.conf", true}}) {
        testsupport::TempFolder temp;
        std::filesystem::create_directories(temp.File("data"));
        WriteText(temp, c.byAccounts ? "data/cars.txt" : "walk.txt", walk);
        if (c.byAccounts) WriteText(temp, "data/maker accounts.conf", "simulated_tags = cars.txt\n");
        const std::string socket = temp.File("control");
        WindowRun run(temp.Path().string(), temp.File("data"), socket, temp.File("window.out"),
                      c.byAccounts ? "" : " --tags " + ShellQuote(temp.File("walk.txt")));
        ASSERT_TRUE(Listening(socket, run)) << c.name << ": " << temp.Read("window.out");
        Connection control;
        ASSERT_TRUE(control.Open(socket));

        // After each pull: A1 in use with that many cars; the fourth pull is past the end of the walk.
        for (const int cars : {0, 2, 3, 3}) {
            ASSERT_TRUE(Ok(control.Send("key Space down"))) << c.name << ": " << control.Replies();
            int seen = -1;
            for (int poll = 0; poll < 100 && seen != cars; ++poll) {
                (void)control.Send("wait 0.1");
                seen = VehiclesOn(control.Send("state"), "A1");
            }
            ASSERT_TRUE(Ok(control.Send("key Space up"))) << c.name << ": " << control.Replies();
            EXPECT_EQ(seen, cars) << c.name << ": " << temp.Read("window.out");
        }
        EXPECT_EQ(VehiclesOn(control.Send("state"), "A1"), 3) << c.name;
        const SendRun quit = SendControl(socket, {"quit"});
        EXPECT_EQ(quit.status, 0) << quit.out;
        EXPECT_EQ(run.Wait(std::chrono::seconds(30)), 0) << temp.Read("window.out");
    }
}

TEST(ReaderControlSocketTest, AWalkOfTagsThatCannotBeReadStopsTheStartWithItsLine) {
    testsupport::TempFolder temp;
    WriteText(temp, "walk.txt", "\"TRKN01A1              \"\n");  // 22 characters: no tag
    WindowRun run(temp.Path().string(), temp.File("data"), temp.File("control"), temp.File("window.out"),
                  " --tags " + ShellQuote(temp.File("walk.txt")));
    EXPECT_EQ(run.Wait(std::chrono::seconds(30)), 2) << temp.Read("window.out");
    EXPECT_NE(temp.Read("window.out").find("aei-reader: --tags: \"" + temp.File("walk.txt") + "\" line 1: "),
              std::string::npos)
        << temp.Read("window.out");
}

}  // namespace
