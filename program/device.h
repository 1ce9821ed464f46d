#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/records/options_record.h"
#include "platform/data_folder.h"
#include "platform/status.h"
#include "program/device_environment.h"

// The parts the program owns; each user of an accessor includes the header of the part it uses.
namespace comm {
class BluetoothTagLink;
class ClockSynchronisation;
class EmailSender;
class FtpSender;
class NetworkTagSender;
class OemTransmitFolder;
class Scheduler;
class TagForwarding;
}  // namespace comm
namespace core {
class DeviceWaker;
class Diagnostics;
class Housekeeping;
class Store;
}  // namespace core
namespace devices {
class Compass;
class DeviceSet;
}  // namespace devices
namespace inventory {
class Inventory;
}  // namespace inventory
namespace reports {
class TransmissionRequests;
}  // namespace reports
namespace sites {
class SerialCollection;
class SiteEditions;
}  // namespace sites
namespace tags {
class Intake;
class RawReadQueue;
class TagDecoder;
class TagFormatTable;
}  // namespace tags

namespace program {

// The program: every subsystem built in the start-up order and wired to the others, on the platform
// services and device interfaces of a DeviceEnvironment. This is the one composition of the program; the
// headless program, the window, the test fixtures and the benchmark all build it, and differ only in the
// environment they give it.
//
// Lifecycle: construct (every part exists, nothing is loaded), Start (the start-up load), then Tick from
// the front end's 100 ms timer and menu commands as the user gives them, until Quit. Every operation is for
// the main (user-interface) thread; the accessors hand out the parts for the front ends and for the
// subsystems plugged in later, with the threading rules of each part's own header.
class Device {
  public:
    Device(const DeviceEnvironment& environment, const DeviceConfig& config);
    ~Device();

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The start-up sequence: the store loaded from the data folder (which builds the tag format table of
    // the customer code), the track inventories' start values, "Start of program" in the maintenance log.
    // Once; later calls do nothing.
    void Start();
    bool Started() const { return started_; }
    // What the start found that the user must be told, one text each (a data file that exists but cannot be
    // read, and is therefore neither loaded nor saved over; a data folder that cannot be written). The window
    // shows a box for each, a headless run an error event. Empty before Start.
    std::vector<std::string> StartUpProblems() const;

    // One 100 ms tick of the window timer: the scheduler's TimerExec (the tag intake and the devices every
    // tick, the senders, clock requests, OEM folder and housekeeping at their periods; the devices start on
    // the third tick). Everything one tick changes reaches each data file with one write, the vehicle file
    // first. Does nothing before Start or after Quit.
    void Tick();

    // A command of the main window by its id (program/menu_commands.h). False for a command this program does
    // not have yet (and before Start or after Quit); the Quit command is QuitCommand.
    bool RunMenuCommand(int id);
    // Whether RunMenuCommand has that command (the table of program/device.cpp).
    static bool HasMenuCommand(int id);

    // The Quit command: asks "Are you sure you want to exit the program?"; on Yes runs Quit. True when the
    // program has ended.
    bool QuitCommand();
    // The quit sequence: every data file saved at once, "Program closed", the compass and the devices
    // closed, the senders' connections shut down, the current yard's tracks stored and saved, and last the
    // data files written whole with the journal emptied. Never inside a tick. Once; later calls do nothing.
    void Quit();
    bool Ended() const { return ended_; }

    // ---- the parts ----
    const DeviceEnvironment& Environment() const { return environment_; }
    const core::OptionsRecord& Options() const { return options_; }
    const platform::DataFolder& Folder() const { return folder_; }
    platform::Clock& Clock() { return environment_.clock; }
    platform::Shell& Shell() { return environment_.shell; }
    core::Diagnostics& Diagnostics() { return *diagnostics_; }
    // The raw-read queue the RF reader fills (from its own thread) and the intake empties on the tick.
    tags::RawReadQueue& RawReads() { return *rawReads_; }
    const tags::TagFormatTable& Formats() const { return *formats_; }
    const tags::TagDecoder& Decoder() const { return *decoder_; }
    devices::Compass& Compass() { return *compass_; }
    core::Store& Store() { return *store_; }
    inventory::Inventory& Inventory() { return *inventory_; }
    tags::Intake& Intake() { return *intake_; }
    reports::TransmissionRequests& Transmission() { return *transmission_; }
    comm::TagForwarding& TagForwarding() { return *forwarders_; }
    // The site editions (customer codes 12 to 15): their tables and the entry of this program's edition.
    sites::SiteEditions& Sites() { return *sites_; }
    // The Bluetooth side of tag forwarding (its port state and received lines) and the clock requests, which
    // the scheduler runs.
    comm::BluetoothTagLink& BluetoothTags() { return *bluetoothTags_; }
    comm::ClockSynchronisation& ClockRequests() { return *clockRequests_; }
    core::Housekeeping& Housekeeping() { return *housekeeping_; }
    // The scheduler behind Tick, built with the devices and the senders as its ports.
    comm::Scheduler& Scheduler() { return *scheduler_; }
    // The devices the scheduler starts and ticks (from the third tick): the RF reader, the barcode scanner
    // and the vehicle reader link. The front end hands them its device events and keys.
    devices::DeviceSet& Devices() { return *devices_; }
    // The serial-number collection: its start and end commands and the scanned labels that become serial
    // numbers.
    sites::SerialCollection& SerialCollection() { return *serialCollection_; }

  private:
    class StartUpHooks;
    class BarcodeSites;

    const DeviceEnvironment environment_;
    const core::OptionsRecord options_;
    const platform::DataFolder folder_;
    std::unique_ptr<core::Diagnostics> diagnostics_;
    std::unique_ptr<core::DeviceWaker> waker_;
    std::unique_ptr<tags::RawReadQueue> rawReads_;
    std::unique_ptr<tags::TagFormatTable> formats_;
    std::unique_ptr<tags::TagDecoder> decoder_;
    std::unique_ptr<devices::Compass> compass_;
    std::unique_ptr<StartUpHooks> startUpHooks_;
    std::unique_ptr<core::Store> store_;
    std::unique_ptr<reports::TransmissionRequests> transmission_;
    std::unique_ptr<inventory::Inventory> inventory_;
    std::unique_ptr<comm::TagForwarding> forwarders_;
    std::unique_ptr<sites::SiteEditions> sites_;
    std::unique_ptr<tags::Intake> intake_;
    std::unique_ptr<core::Housekeeping> housekeeping_;
    std::unique_ptr<sites::SerialCollection> serialCollection_;
    std::unique_ptr<BarcodeSites> barcodeSites_;
    std::unique_ptr<devices::DeviceSet> devices_;
    std::unique_ptr<comm::ClockSynchronisation> clockRequests_;
    std::unique_ptr<comm::BluetoothTagLink> bluetoothTags_;
    std::unique_ptr<comm::NetworkTagSender> networkTags_;
    std::unique_ptr<comm::EmailSender> emailSender_;
    std::unique_ptr<comm::OemTransmitFolder> oemFolder_;
    std::unique_ptr<comm::FtpSender> ftpSender_;
    std::unique_ptr<comm::Scheduler> scheduler_;  // its workers end before what they use goes
    bool started_ = false;
    bool ended_ = false;
    // Found by the start's probe. The first save that fails to be written after the start is reported
    // (Shell::ReportError): nothing is being saved.
    platform::Status folderWrites_;
};

}  // namespace program
