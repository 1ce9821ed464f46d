#include "ui/window/window_logic.h"
#include "program/menu_commands.h"

#include "core/logs/diagnostics.h"
#include "core/records/output_message.h"
#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "inventory/inventory.h"
#include "inventory/inventory_context.h"
#include "reports/transmission_requests.h"
#include "ui/dialogs/setup/setup_commands.h"
#include "ui/screens/status_screens.h"
#include "ui/window/device_screen_sources.h"
#include "ui/window/popup_menus.h"
#include "ui/window/tap_handling.h"

namespace ui {

namespace menu = program::menu;

namespace {

constexpr int kCloseCommand = menu::kClose;
constexpr const char* kMakerQuestionCaption = "Request Data Transmission";

}  // namespace

WindowLogic::WindowLogic(program::Device& device, HandheldInputs& inputs, WindowPorts& ports)
    : device_(device), inputs_(inputs), ports_(ports), dialogs_(device), sites_(device, ports) {}

ScreenSources WindowLogic::Sources() {
    ScreenSources s = DeviceScreenSources(device_);
    s.readDisplay = inputs_.ReadState();
    // The inputs' view replaces the whole vehicleReader struct, but whether the reader is enabled
    // is known from the device's sources, so that flag is saved here and put back after the
    // assignment.
    const bool enabled = s.vehicleReader.enabled;
    s.vehicleReader = inputs_.VehicleReader();
    s.vehicleReader.enabled = enabled;
    s.barcode = inputs_.LastBarcode();
    s.gps = inputs_.Gps();
    return s;
}

ScreenPicture WindowLogic::Paint() {
    ScreenPicture picture = ComposeStatusScreen(Sources());
    // Tap tests against these flags rather than fresh ones, so a button counts as hit only if the
    // user could see it in the last picture.
    shown_ = picture.shown;
    return picture;
}

void WindowLogic::Tap(int x, int y) {
    const ScreenSources s = Sources();
    TapState state;
    state.customerCode = s.options.CustomerCode;
    state.currentScreen = s.currentScreen;
    state.readIdle = s.readDisplay == ReadDisplay::None;
    state.shown = shown_;
    state.activeTracks = s.activeTracks;
    state.barcodeFeature = inputs_.ScannerOpen();
    state.gpsSwitch = s.options.BluetoothGps == 1;
    state.hasDisplayedVehicle = HasDisplayedVehicle(s);
    const TapOutcome outcome = DecideTap(x, y, state);
    if (outcome.action == TapAction::None) return;
    if (outcome.action == TapAction::SiteEdition) {
        inputs_.EndReadDisplay();
        sites_.Tap(x, y);
        return;
    }
    // A tap ends a "Reading Tag" or "No Tag Read" display whatever it does next.
    inputs_.EndReadDisplay();
    platform::Shell& shell = device_.Shell();
    switch (outcome.action) {
        case TapAction::SkipSpot:
            device_.Inventory().AssignNextSpot();
            break;
        case TapAction::SwitchTrack:
            device_.Inventory().MoveToOtherActiveTrack();
            break;
        case TapAction::SerialEdit:
            dialogs_.Run(menu::kSerialNumbers);
            break;
        case TapAction::PopupMenu: {
            ScreenSources menuSources = Sources();
            const std::vector<PopupItem> items = PopupMenuItems(menuSources);
            if (items.empty()) break;
            std::vector<bool> available;
            for (const PopupItem& item : items) available.push_back(item.IsSeparator() || CommandAvailable(item.id));
            const int chosen = ports_.ShowPopupMenu(items, available);
            if (chosen != 0) Command(chosen);
            break;
        }
        case TapAction::ChangeScreen:
            inventory::ShowScreen(shell, outcome.screen);
            break;
        case TapAction::SiteEdition:
        case TapAction::None:
            break;
    }
    shell.Repaint();
}

bool WindowLogic::Key(std::string_view name, bool down) {
    // Both press and release count as handled, and the result does not tell whether a scanner or
    // reader reacted.
    if (name == "Enter") {
        down ? inputs_.ScannerDown() : inputs_.ScannerUp();
        return true;
    }
    if (name == "F13" || name == "F15" || name == "Space") {
        down ? inputs_.TriggerDown() : inputs_.TriggerUp();
        return true;
    }
    return false;
}

std::span<const WindowLogic::Row> WindowLogic::Commands() {
    using reports::Owner;
    static constexpr Row kCommands[] = {
        // Ctrl+Q closes the window without the quit sequence.
        {kCloseCommand, [](WindowLogic& w) { w.ports_.ProgramEnded(); }},
        {kQuitCommand,
         [](WindowLogic& w) {
             if (w.device_.QuitCommand()) w.ports_.ProgramEnded();
         }},
        {menu::kViewCommLog, [](WindowLogic& w) { w.OpenLog("comm log.txt"); }},
        {menu::kViewMaintLog, [](WindowLogic& w) { w.OpenLog("maint log.txt"); }},
        {menu::kSendCommLog,
         [](WindowLogic& w) {
             w.SendLogToMaker("Are you sure you want to email the communication log to Vantrel?", "comm log.txt",
                              core::kEmailCommLog);
         }},
        {menu::kSendMaintLog,
         [](WindowLogic& w) {
             w.SendLogToMaker("Are you sure you want to email the maintenance log to Vantrel?", "maint log.txt",
                              core::kEmailMaintLog);
         }},
        {menu::kLastTagRead, [](WindowLogic& w) { w.LastTagRead(); }},
        {menu::kAbout, [](WindowLogic& w) { w.About(); }},
        {kLockSetupCommand,
         [](WindowLogic& w) {
             w.device_.Store().GetSettings().Lock().LockSetup();
             w.ports_.EnableLockItem(false);
         }},
        {kSendDwqxTagLogCommand, [](WindowLogic& w) { w.device_.Transmission().SendDwqxTagLog(); },
         [](const WindowLogic& w) { return w.device_.Options().CustomerCode == 4; }},
        {menu::kSendTestHostMessage,
         [](WindowLogic& w) {
             // A refusal is shown in its box by the request itself.
             (void)w.device_.Transmission().RequestHostTransmission(Owner::Window, core::kMessageHostTest, -1, "");
         }},
        {menu::kSendTestEmail,
         [](WindowLogic& w) {
             // A refusal is shown in its box by the request itself.
             (void)w.device_.Transmission().RequestEmailTransmission(
                 Owner::Window, core::kMessageEmail, core::kEmailTestMessage, 0, "", reports::Confirmation::Box);
         }},
        {menu::kSendTestFtpFile, [](WindowLogic& w) { w.device_.Transmission().WriteFtpTestFile(); }},
    };
    return kCommands;
}

bool WindowLogic::CommandAvailable(int id) const {
    if (const Row* command = program::FindMenuCommand(Commands(), id)) {
        return command->available == nullptr || command->available(*this);
    }
    if (SiteCommands::Handles(id)) return sites_.Available(id);
    return program::Device::HasMenuCommand(id) || setup::IsSetupCommand(id) || DialogCommands::Handles(id);
}

bool WindowLogic::Command(int id) {
    if (!device_.Started() || device_.Ended() || !CommandAvailable(id)) return false;
    if (program::Device::HasMenuCommand(id)) return device_.RunMenuCommand(id);
    if (setup::IsSetupCommand(id)) {
        const bool ran = setup::RunSetupCommand(device_, id);
        // A setup dialog may have unlocked the setup or changed its password.
        ports_.EnableLockItem(LockItemEnabled());
        return ran;
    }
    if (DialogCommands::Handles(id)) return dialogs_.Run(id);
    if (SiteCommands::Handles(id)) return sites_.Run(id);
    const Row* command = program::FindMenuCommand(Commands(), id);
    if (command == nullptr) return false;
    command->run(*this);
    return true;
}

void WindowLogic::SendLogToMaker(const char* question, const char* file, int emailKind) {
    const platform::BoxResult answer = device_.Shell().MessageBox(
        question, kMakerQuestionCaption, platform::BoxButtons::YesNo, platform::BoxIcon::Question);
    if (answer != platform::BoxResult::Yes) return;
    // A refusal is shown in its box by the request itself.
    (void)device_.Transmission().RequestEmailTransmission(reports::Owner::Window, core::kMessageEmail, emailKind, -1,
                                                          file, reports::Confirmation::Box);
}

void WindowLogic::LastTagRead() {
    core::Store& store = device_.Store();
    const int last = store.GetSettings().GetSetupRecord().LastVehicleIndex;
    if (last >= 0 && last < core::kRailVehicleCount) {
        const core::RailVehicleRecord record = store.GetVehicles().GetRailCarData(last);
        if (record.inUse == 1) {
            store.GetVehicles().Displayed().SetDisplayedVehicle(record, true);
            return;
        }
    }
    device_.Shell().MessageBox("There is no last tag read.", "Request Last Tag", platform::BoxButtons::Ok,
                               platform::BoxIcon::Information);
}

void WindowLogic::OpenLog(const char* name) {
    std::string code;
    std::string text;
    const std::filesystem::path file = device_.Folder().PathOf(name);
    if (ports_.OpenWithViewer(file, code, text)) return;
    device_.Diagnostics().WriteMaintLog("Could view \"" + std::string(name) + "\" file, Code = " + code + " \"" + text +
                                        "\"");
    // A desktop without a viewer: the clerk can still open the file by hand.
    device_.Shell().MessageBox("No viewer could open the log. The file is \"" + file.string() + "\".", name,
                               platform::BoxButtons::Ok, platform::BoxIcon::Information);
}

void WindowLogic::About() {
    using Kind = platform::DialogControl::Kind;
    const core::OptionsRecord& options = device_.Options();
    const core::SetupRecord setup = device_.Store().GetSettings().GetSetupRecord();
    platform::DialogRequest request;
    request.name = "About";
    request.controls = {
        {"Version", Kind::Label, "Version: " + std::string(core::TextOf(options.ProgramVersion)), {}},
        {"Customer Version",
         Kind::Label,
         "Customer Version: " + std::string(core::TextOf(options.CustomerVersionName)),
         {}},
        {"Serial#", Kind::Label, "Serial#: " + std::string(core::TextOf(setup.UnitSerialNumber)), {}},
    };
    request.buttons = {"OK"};
    (void)device_.Shell().RunDialog(request);  // it only shows; OK is the one answer
}

std::vector<MenuBarMenu> WindowLogic::Menus() const {
    std::vector<MenuBarMenu> menus = MenuBarMenus(device_.Options().CustomerCode, LockItemEnabled());
    for (MenuBarMenu& menu : menus) {
        // Availability can only switch an item off. One that MenuBarMenus returned disabled stays
        // so even if its command could run, which keeps the lock item's own rule in force.
        for (MenuBarItem& item : menu.items) item.enabled = item.enabled && CommandAvailable(item.id);
    }
    return menus;
}

bool WindowLogic::LockItemEnabled() const {
    const core::Settings& settings = device_.Store().GetSettings();
    return !core::TextOf(settings.GetSetupRecord().SetupPassword).empty() && !settings.Lock().SetupLocked();
}

}  // namespace ui
