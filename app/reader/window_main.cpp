#include "app/reader/window_main.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/reader/tag_walk.h"
#include "app/reader/window_control.h"
#include "core/store/store.h"
#include "devices/device_set.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/host_identity.h"
#include "platform/power.h"
#include "platform/simulated_compass.h"
#include "platform/simulated_rfid.h"
#include "platform/simulated_scanner.h"
#include "platform/unit_id.h"
#include "program/device.h"
#include "ui/dialogs/inventory_forms.h"
#include "ui/qt/control_server.h"
#include "ui/qt/desktop_sound.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_shell.h"
#include "ui/qt/single_instance.h"
#include "ui/qt/ui_event_poster.h"
#include "ui/screens/screen_picture.h"
#include "ui/window/rf_reader_inputs.h"

namespace app {

namespace {

constexpr int kMostScale = 8;

// The largest whole scale at which the window (screen, menu bar and the desktop's frame) fits the screen.
int FittingScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1;
    const QRect room = screen->availableGeometry();
    constexpr int kFrameAndMenu = 70;  // the menu bar and the window frame, in the handheld's pixels
    // Both quotients are rounded down and the smaller one wins, so neither side outgrows the
    // screen: 5 across and 3 down give 3. A screen too small for even one window gives 0, which
    // the clamp lifts to 1, and 11 is cut to kMostScale, 8.
    const int scale = std::min(room.width() / ui::kClientWidth, room.height() / (ui::kClientHeight + kFrameAndMenu));
    return std::clamp(scale, 1, kMostScale);
}

}  // namespace

bool DisplayAvailable() {
    auto set = [](const char* name) {
        // A variable that is set but empty counts as not set.
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int RunWindow(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    static int argc = 1;
    static char name[] = "aei-reader";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);

    const std::filesystem::path dataDir =
        commandLine.dataDir.empty() ? platform::DataFolder::DefaultRoot() : std::filesystem::path(commandLine.dataDir);
    if (!platform::DataFolder(dataDir).Create()) {
        err << "aei-reader: cannot create the data folder " << dataDir.string() << "\n";
        return kExitFailure;
    }
    ui::SingleInstance instance;
    ui::MainWindow* shown = nullptr;
    std::string error;
    const ui::SingleInstance::Claim claim = instance.ClaimFolder(
        dataDir,
        [&shown] {
            if (!shown) return;
            shown->showNormal();
            shown->raise();
            shown->activateWindow();
        },
        error);
    if (claim == ui::SingleInstance::Claim::AlreadyRunning) {
        out << "aei-reader: already running on \"" << dataDir.string() << "\"; its window was brought to the front\n";
        return kExitDone;
    }
    if (claim == ui::SingleInstance::Claim::InUse) {
        err << "aei-reader: data folder in use: \"" << dataDir.string() << "\"\n";
        return kExitFailure;
    }
    if (claim == ui::SingleInstance::Claim::Failed) {
        err << "aei-reader: " << error << "\n";
        return kExitFailure;
    }

    const int scale = commandLine.scale != 0 ? commandLine.scale : FittingScale();
    platform::RealClock clock;
    ui::QtShell shell(nullptr, scale);
    ui::ShellInventoryForms forms(shell);
    ui::DesktopSound sound;
    platform::NoPower power;
    platform::MachineUnitId unitId;
    platform::MachineHostIdentity hostIdentity;
    platform::SimulatedCompass compass;
    // The handheld's RF reader and barcode scanner, simulated: the RF trigger is the keyboard's (or the control
    // socket's), the scanner's the Enter key (labels come over the control socket). Their events come to the
    // window's event loop.
    platform::SimulatedRfid rfid(clock);
    platform::SimulatedScanner scannerApi;
    ui::QtUiEventPoster events;
    program::Device device(program::DeviceEnvironment{clock, shell, sound, power, unitId, hostIdentity, compass, rfid,
                                                      scannerApi, events, forms},
                           program::DeviceConfig{dataDir, commandLine.options});
    // A time received sets the machine's clock only where "maker accounts.conf" asks for it.
    clock.SetSystemClockAllowed(device.Store().GetSettings().GetMakerAccounts().setSystemClock);
    device.Start();
    // The scheduler starts the devices on its third tick and ticks them.
    devices::DeviceSet& handheld = device.Devices();
    devices::RfReader& reader = handheld.RFReader();
    devices::Scanner& scanner = handheld.BarcodeScanner();
    ui::RfReaderInputs handheldInputs(reader, &scanner, &handheld.VehicleReader(), &device.Store().GetSettings());
    // A walk of tags for the keyboard's trigger: the --tags file, else the one "maker accounts.conf" names.
    std::unique_ptr<TagWalkInputs> walkInputs;
    const std::string& accountsWalk = device.Store().GetSettings().GetMakerAccounts().simulatedTags;
    if (!commandLine.tags.empty() || !accountsWalk.empty()) {
        const std::filesystem::path file =
            commandLine.tags.empty() ? dataDir / accountsWalk : std::filesystem::path(commandLine.tags);
        std::optional<TagWalk> walk = TagWalk::Load(file, error);
        if (!walk && !commandLine.tags.empty()) {
            err << "aei-reader: --tags: " << error << "\n";
            return kExitUnusable;
        }
        if (walk) {
            walkInputs = std::make_unique<TagWalkInputs>(handheldInputs, rfid, std::move(*walk));
        } else {
            // The accounts file's walk is a convenience: the window starts without it.
            err << "aei-reader: simulated_tags in \"maker accounts.conf\": " << error << "\n";
        }
    }
    ui::HandheldInputs& inputs = walkInputs ? static_cast<ui::HandheldInputs&>(*walkInputs) : handheldInputs;
    ui::MainWindow window(device, inputs, shell, scale, [&] { device.Tick(); });
    shell.SetOwner(&window);
    shown = &window;
    events.SetHandler([&](const platform::UiEvent& event) {
        handheld.HandleUiEvent(event);
        window.Screen().Refresh();
        window.Wake();
    });

    std::unique_ptr<WindowControl> control;
    std::unique_ptr<ui::ControlServer> server;
    if (!commandLine.control.empty()) {
        control = std::make_unique<WindowControl>(
            WindowControl::Parts{device, window, shell, rfid, reader, scannerApi, scanner, compass, &out});
        platform::QueuedAnswerShell::Observer observer;
        Transcript& transcript = control->Events();
        observer.box = [&transcript](const platform::QueuedAnswerShell::Box& box) { transcript.Box(box); };
        observer.dialog = [&transcript](const platform::QueuedAnswerShell::Dialog& dialog) {
            transcript.Dialog(dialog);
        };
        observer.screen = [&transcript](int screenNumber) { transcript.Screen(screenNumber); };
        shell.SetObserver(observer);
        sound.SetPlayed([&transcript](std::string_view played) { transcript.Sound(played); });
        server =
            std::make_unique<ui::ControlServer>([&control](const std::string& line, ui::ControlServer::Reply reply) {
                control->Run(line, std::move(reply));
            });
        if (!server->Listen(commandLine.control, error)) {
            err << "aei-reader: cannot listen on \"" << commandLine.control << "\": " << error << "\n";
            return kExitUnusable;
        }
    }

    window.show();
    window.StartTimer();
    // A data file that exists but could not be read is neither loaded nor saved over: the clerk is told.
    QTimer::singleShot(0, &window, [&] {
        for (const std::string& problem : device.StartUpProblems()) {
            shell.MessageBox(problem, "Data Files", platform::BoxButtons::Ok, platform::BoxIcon::Error);
        }
    });
    const int status = application.exec();
    if (server) server->Close();
    shell.ShutDown();
    shell.EndCommand();
    // The devices are closed as the program's quit closes them.
    handheld.Close();
    return status == 0 ? kExitDone : kExitUnusable;
}

}  // namespace app
