// The program with its window, end to end: aei-reader --control under a real X server (xvfb-run), driven
// over its control socket through a two-track walk, as a person at the desk or a field test would drive it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/app/json_reader.h"
#include "tests/app/reader_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using readertest::Railcar;
using readertest::TrackTag;

// The window program in its own process group under xvfb-run, stopped at the end of the test if still running.
class WindowRun {
  public:
    WindowRun(const std::string& dataDir, const std::string& socket, const std::string& out) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            // The real X11 platform of the display xvfb-run starts; the leak checker of the sanitizer build
            // would report the X and font libraries' lifetime caches at exit.
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            ::setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
            ::setenv("TSAN_OPTIONS", "halt_on_error=1:suppressions=" AEI_SOURCE_DIR "/tests/app/qt.tsan.supp", 1);
            // Parallel runs search for a free display from different numbers, so that two starting at once do
            // not both take the same one.
            const std::string command = "exec xvfb-run -a -n " + std::to_string(100 + ::getpid() % 20000) + " " +
                                        readertest::ShellQuote(readertest::kReader) + " --data-dir " +
                                        readertest::ShellQuote(dataDir) + " --scale 1 --control " +
                                        readertest::ShellQuote(socket) + " >" + readertest::ShellQuote(out) + " 2>&1";
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~WindowRun() {
        if (pid_ > 0 && !waited_) {
            ::kill(-pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The exit status, waiting at most that long; -1 when it is still running.
    int Wait(std::chrono::seconds most) {
        const auto until = std::chrono::steady_clock::now() + most;
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                waited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            if (std::chrono::steady_clock::now() >= until) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

  private:
    pid_t pid_ = -1;
    bool waited_ = false;
};

// One connection to the control socket: a command line out, its JSON reply line back.
class Control {
  public:
    bool Connect(const std::string& path, std::chrono::seconds most) {
        const auto until = std::chrono::steady_clock::now() + most;
        while (std::chrono::steady_clock::now() < until) {
            fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
            ::close(fd_);
            fd_ = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    ~Control() {
        if (fd_ >= 0) ::close(fd_);
    }
    jsontest::Value Send(const std::string& line) {
        const std::string text = line + "\n";
        EXPECT_EQ(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
        std::string reply;
        char c = 0;
        while (::recv(fd_, &c, 1, 0) == 1 && c != '\n') reply += c;
        const auto value = jsontest::Parse(reply);
        EXPECT_TRUE(value.has_value()) << "not one JSON object: " << reply;
        if (value && (!value->Has("ok") || !(*value)["ok"].boolean)) ADD_FAILURE() << line << " -> " << reply;
        return value.value_or(jsontest::Value{});
    }

  private:
    int fd_ = -1;
};

int InkOf(const QImage& image, QRect area, bool blue) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (blue ? (c.blue() > 200 && c.red() < 100) : (c.red() == 180 && c.green() == 180 && c.blue() == 180)) {
                ++count;
            }
        }
    }
    return count;
}

TEST(ReaderWindowEndToEndTest, TwoTrackWalkOverTheControlSocket) {
    testsupport::TempFolder temp;
    const std::string data = temp.File("data");
    const std::string socket = temp.File("control");
    const std::string out = temp.File("transcript.jsonl");
    const std::string car1 = Railcar("UPTX", 1);
    const std::string car2 = Railcar("UPTX", 2);
    const std::string car3 = Railcar("UPTX", 3);
    WindowRun run(data, socket, out);
    Control control;
    ASSERT_TRUE(control.Connect(socket, std::chrono::seconds(60)))
        << "the window's control socket; the program " << (run.Wait(std::chrono::seconds(0)) < 0 ? "runs" : "ended")
        << " and printed:\n"
        << temp.Read("transcript.jsonl");

    // A label scanned before any vehicle is read goes to the barcode screen.
    control.Send("scan ABC123");
    const jsontest::Value scanned = control.Send("state")["state"];
    EXPECT_EQ(scanned["currentScreen"].number, 6);
    ASSERT_GE(scanned["screenText"].items.size(), 2u);
    EXPECT_EQ(scanned["screenText"].items[1].text, "Data: ABC123");

    control.Send("read " + TrackTag('W', 1, "EAST1"));
    control.Send("read " + TrackTag('W', 2, "WEST2"));
    control.Send("heading 90");
    control.Send("read " + car1);
    control.Send("heading 270");
    control.Send("read " + car2);
    control.Send("heading 91");
    const jsontest::Value read3 = control.Send("read " + car3);
    ASSERT_TRUE(read3.Has("events"));

    const jsontest::Value state = control.Send("state")["state"];
    const auto east = readertest::VehiclesOf(state, "EAST1");
    const auto west = readertest::VehiclesOf(state, "WEST2");
    EXPECT_EQ(east.size() + west.size(), 3u) << "every vehicle is on one of the two tracks";
    EXPECT_TRUE(east.size() == 2 || west.size() == 2) << "the headings 90 and 91 share a track";
    EXPECT_EQ(state["currentScreen"].number, 1) << "the vehicle screen after a read";
    ASSERT_FALSE(state["screenText"].items.empty());
    EXPECT_EQ(state["screenText"].items[0].text, "Railcar - 51");

    const std::string shot = temp.File("vehicle.png");
    control.Send("screenshot \"" + shot + "\"");
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(shot), "PNG"));
    EXPECT_EQ(image.width(), 240) << "the window at scale 1";
    EXPECT_GT(image.height(), 268) << "the screen and the menu bar below it";
    EXPECT_GT(InkOf(image, QRect(0, 0, 240, 17), true), 40) << "the blue title of the vehicle screen";
    EXPECT_GT(InkOf(image, QRect(15, 227, 56, 36), false), 400) << "the Switch Track button of two-track work";

    // Ending both tracks by their tags asks whether to send each; the walk answers No.
    const jsontest::Value end1 = control.Send("read " + TrackTag('W', 1, "EAST1"));
    ASSERT_TRUE(end1.Has("open")) << "the question is up and the reply came at once";
    EXPECT_EQ(end1["open"]["caption"].text, "End Track Inventory");
    control.Send("answer No");
    control.Send("read " + TrackTag('W', 2, "WEST2"));
    control.Send("answer No");
    const jsontest::Value ended = control.Send("state")["state"];
    EXPECT_FALSE(ended["activeTracks"]["slots"].items[0]["active"].boolean);
    EXPECT_FALSE(ended["activeTracks"]["slots"].items[1]["active"].boolean);

    control.Send("quit");
    EXPECT_EQ(run.Wait(std::chrono::seconds(30)), 0) << "the window ends after the quit sequence";

    const std::string transcript = temp.Read("transcript.jsonl");
    int sounds = 0;
    int questions = 0;
    for (const std::string& line : testsupport::Lines(transcript)) {
        const auto event = jsontest::Parse(line);
        if (!event || !event->Has("event")) continue;
        if ((*event)["event"].text == "sound" && (*event)["name"].text == "\\WINDOWS\\voicebeep.WAV") ++sounds;
        if ((*event)["event"].text == "box" && (*event)["caption"].text == "End Track Inventory") ++questions;
    }
    EXPECT_EQ(sounds, 4) << "one read sound per vehicle and one for the label:\n" << transcript;
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(readertest::LinesWith(temp.Read("data/maint log.txt"), "Program closed").size(), 1u);
}

}  // namespace
