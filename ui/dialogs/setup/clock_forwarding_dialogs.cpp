#include "ui/dialogs/setup/clock_forwarding_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "comm/bluetooth_tag_link.h"
#include "core/records/record_layout.h"
#include "core/saves/store_files.h"
#include "core/settings/maker_accounts.h"
#include "ui/dialogs/setup/entry_checks.h"
#include "ui/dialogs/setup/server_accounts.h"
#include "ui/dialogs/setup/setup_form.h"

namespace ui::setup {

namespace {

// A string_view does not turn into a std::string by itself, so the record texts are copied into
// strings here.
std::string Text(std::string_view text) { return std::string(text); }

// The clock sources of the setup record.
constexpr std::uint8_t kNoClockUpdate = 0;
constexpr std::uint8_t kClockFromHost = 1;
constexpr std::uint8_t kClockFromNist = 2;
constexpr char kFromHost[] = "Corvane Software";
constexpr char kFromNist[] = "National Institute of Standards";
constexpr char kTimeServer[] = "NIST Server";
constexpr int kTimeServerLength = 100;

constexpr char kEnableBluetooth[] = "Enable Bluetooth Tag Transmit";
constexpr char kEnableNetwork[] = "Enable Network Tag Transmit";
constexpr char kAutomatic[] = "Automatic Transmission";
constexpr char kAcknowledge[] = "Require Acknowledgement";
constexpr char kPort[] = "Port";
constexpr char kByteSize[] = "Byte Size";
constexpr char kBaudRate[] = "Baud Rate";
constexpr char kParity[] = "Parity";
constexpr char kStopBits[] = "Stop Bits";
constexpr char kIpAddress[] = "IP Address";

// The entries are compared with std::to_string of the stored number and read back with std::stoi,
// so they must stay plain decimal numbers without signs, blanks or leading zeros.
const std::vector<std::string> kByteSizes = {"7", "8"};
const std::vector<std::string> kBaudRates = {"110",   "300",   "600",   "1200",  "2400",  "4800",  "9600",
                                             "14400", "19200", "38400", "56000", "57600", "115200"};
// Indexed by the setup's parity code.
const std::vector<std::string> kParities = {"No Parity", "Odd Parity", "Even Parity"};
constexpr char kOneStopBit[] = "One Stop Bit";
constexpr char kTwoStopBits[] = "Two Stop Bits";
constexpr std::int32_t kTwoStopBitsCode = 2;  // the platform's code; 0 is one stop bit

// Guards the std::stoi calls at the save: an empty or foreign value would make std::stoi throw,
// and only exact list entries get past this.
bool Listed(const std::vector<std::string>& list, const std::string& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

// Shaped as the check that Run takes: a Refusal carries the message and its caption, nullopt
// accepts the entry. The save dereferences DigitsValue of the port, so it depends on the second
// refusal here.
std::optional<Refusal> CheckBluetoothEntry(const platform::DialogResult& r) {
    constexpr char kCaption[] = "Bluetooth Comm Port";
    const std::string port(Trimmed(FieldText(r, kPort)));
    if (port.empty()) return Refusal{"There must be an entry in the Port field", kCaption};
    const std::optional<int> number = DigitsValue(port);
    if (!number) return Refusal{"The port must be all digits", kCaption};
    // The field takes two characters, so "10" can be typed and must be refused here. No lower
    // bound is needed because DigitsValue accepts no minus sign.
    if (*number > 9) return Refusal{"The port must be between 0 and 9", kCaption};
    return std::nullopt;
}

// The port is checked before the address, so with both wrong the user hears about the port first.
std::optional<Refusal> CheckNetworkEntry(const platform::DialogResult& r) {
    constexpr char kCaption[] = "TCP/IP Tag Setup";
    const std::string port(Trimmed(FieldText(r, kPort)));
    if (port.empty()) return Refusal{"There must be an entry in the Port field", kCaption};
    const std::optional<int> number = DigitsValue(port);
    if (!number) return Refusal{"The port must be all digits", kCaption};
    // The field takes six characters, so entries such as "10000" get this far.
    if (*number > 9999) return Refusal{"The port must be between 0 and 9999", kCaption};
    const std::string address(Trimmed(FieldText(r, kIpAddress)));
    // IsDottedAddress would refuse an empty text as well. The test of its own gives the clearer
    // message.
    if (address.empty()) return Refusal{"There must be an entry in the IP Address field", kCaption};
    if (!IsDottedAddress(address)) return Refusal{"Invalid IP Address", kCaption};
    return std::nullopt;
}

}  // namespace

void ClockUpdateDialog(const ServerAccountParts& parts, comm::ClockSynchronisation& clockRequests) {
    core::Settings& settings = parts.settings;
    const std::uint8_t source = settings.GetSetupRecord().ClockSource;
    platform::DialogRequest request;
    request.name = "Automtaic Clock Update";
    request.controls = {CheckBox(kFromHost, source == kClockFromHost), CheckBox(kFromNist, source == kClockFromNist),
                        TextField(kTimeServer, ShownTimeServer(parts), kTimeServerLength)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    const platform::DialogResult result = form.Run([](const platform::DialogResult& r) -> std::optional<Refusal> {
        constexpr char kCaption[] = "Automatic Clock Update";
        if (Checked(r, kFromHost) && Checked(r, kFromNist)) {
            return Refusal{"You cannot select more than one method for updating the clock.", kCaption};
        }
        const std::string server(Trimmed(FieldText(r, kTimeServer)));
        std::string host;
        int port = 0;
        if (!server.empty() && (HasControlCharacter(server) || !core::ParseTimeServer(server, host, port))) {
            return Refusal{"The NIST Server must be a host name or address, with \":port\" after it when it is not 13.",
                           kCaption};
        }
        return std::nullopt;
    });
    if (result.button != kOk) return;
    core::SetupRecord setup = settings.GetSetupRecord();
    setup.ClockSource = Checked(result, kFromHost)   ? kClockFromHost
                        : Checked(result, kFromNist) ? kClockFromNist
                                                     : kNoClockUpdate;
    settings.UpdateSetupRecord(setup);
    StoreTimeServer(parts, clockRequests, std::string(Trimmed(FieldText(result, kTimeServer))));
}

void BluetoothTagSetupDialog(const SavedSetupParts& parts, comm::BluetoothTagLink& bluetoothLink) {
    core::Settings& settings = parts.settings;
    const core::BluetoothTagSetup stored = settings.GetBluetoothTagSetup();
    const std::string parity = stored.parity < kParities.size() ? kParities[stored.parity] : kParities[0];
    platform::DialogRequest request;
    request.name = "Bluetooth Tag Transmission Setup";
    request.controls = {CheckBox(kEnableBluetooth, stored.enabled == 1),
                        CheckBox(kAutomatic, stored.automaticTransmission == 1),
                        CheckBox(kAcknowledge, stored.requireAcknowledgement == 1),
                        TextField(kPort, std::to_string(stored.port), 2),
                        ChoiceList(kByteSize, std::to_string(stored.byteSize), kByteSizes),
                        ChoiceList(kBaudRate, std::to_string(stored.baudRate), kBaudRates),
                        ChoiceList(kParity, parity, kParities),
                        ChoiceList(kStopBits, stored.stopBits == kTwoStopBitsCode ? kTwoStopBits : kOneStopBit,
                                   {kOneStopBit, kTwoStopBits})};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    const platform::DialogResult result = form.Run(CheckBluetoothEntry);
    if (result.button != kOk) return;

    core::BluetoothTagSetup bluetooth = settings.GetBluetoothTagSetup();
    bluetooth.enabled = Checked(result, kEnableBluetooth) ? 1 : 0;
    bluetooth.automaticTransmission = Checked(result, kAutomatic) ? 1 : 0;
    bluetooth.requireAcknowledgement = Checked(result, kAcknowledge) ? 1 : 0;
    bluetooth.port = *DigitsValue(FieldText(result, kPort));
    // A value that is none of a list's entries (a script's fill) keeps the stored one.
    if (const std::string size = result.Value(kByteSize); Listed(kByteSizes, size))
        bluetooth.byteSize = std::stoi(size);
    if (const std::string baud = result.Value(kBaudRate); Listed(kBaudRates, baud))
        bluetooth.baudRate = std::stoi(baud);
    const auto chosenParity = std::find(kParities.begin(), kParities.end(), result.Value(kParity));
    if (chosenParity != kParities.end()) bluetooth.parity = static_cast<std::uint8_t>(chosenParity - kParities.begin());
    const std::string stopBits = result.Value(kStopBits);
    if (stopBits == kOneStopBit) bluetooth.stopBits = 0;
    if (stopBits == kTwoStopBits) bluetooth.stopBits = kTwoStopBitsCode;
    settings.UpdateBluetoothTagSetup(bluetooth);
    parts.storeFiles.SaveOptionFile();
    bluetoothLink.ReopenBluetoothTagPort();
}

void NetworkTagSetupDialog(const SavedSetupParts& parts) {
    core::Settings& settings = parts.settings;
    const core::NetworkTagSetup stored = settings.GetNetworkTagSetup();
    platform::DialogRequest request;
    request.name = "Network TCP/IP Tag Transmission Setup";
    request.controls = {CheckBox(kEnableNetwork, stored.enabled == 1),
                        CheckBox(kAutomatic, stored.automaticTransmission == 1),
                        CheckBox(kAcknowledge, stored.requireAcknowledgement == 1),
                        TextField(kIpAddress, Text(core::TextOf(stored.ipAddress)), sizeof stored.ipAddress - 1),
                        TextField(kPort, std::to_string(stored.port), 6)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    const platform::DialogResult result = form.Run(CheckNetworkEntry);
    if (result.button != kOk) return;

    core::NetworkTagSetup network = settings.GetNetworkTagSetup();
    network.enabled = Checked(result, kEnableNetwork) ? 1 : 0;
    network.automaticTransmission = Checked(result, kAutomatic) ? 1 : 0;
    network.requireAcknowledgement = Checked(result, kAcknowledge) ? 1 : 0;
    core::SetText(network.ipAddress, std::string(Trimmed(FieldText(result, kIpAddress))).c_str());
    network.port = *DigitsValue(FieldText(result, kPort));
    settings.UpdateNetworkTagSetup(network);
    parts.storeFiles.SaveOptionFile();
}

}  // namespace ui::setup
