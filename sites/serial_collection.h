#pragma once

#include <cstdint>
#include <string_view>

namespace core {
class Diagnostics;
class RailVehicles;
class SerialNumberTable;
class TrackTables;
}  // namespace core
namespace inventory {
class Inventory;
class TrackTransmission;
}  // namespace inventory
namespace platform {
class Clock;
class Shell;
}  // namespace platform

namespace sites {

// The name of the track the serial numbers are collected on; in slot 1 of the active tracks it marks a
// collection in progress.
inline constexpr std::string_view kSerialTrackName = "-Serial #-";

inline constexpr char kSerialScanCaption[] = "Serial Number Scan";
inline constexpr char kSerialScanFullText[] =
    "You cannot add another serial number to the rail car record.  Please delete one and try again.";
inline constexpr char kEndCollectionCaption[] = "End Serial Number Collection";
inline constexpr char kEndCollectionQuestion[] = "Do you want to transmit the serial numbers?";

// Serial-number collection: the start and end of a collection run on the "-Serial #-" track, and every
// scanned label that is not a field barcode taken as a serial number of the current vehicle (the vehicle of
// the open "Serial Number Edit" dialog, else the vehicle on the main screen).
//
// User-interface thread only. Everything referenced must outlive the object.
class SerialCollection {
  public:
    struct Parts {
        core::Diagnostics& diagnostics;
        core::TrackTables& tracks;
        core::RailVehicles& vehicles;
        core::SerialNumberTable& serials;
        inventory::Inventory& inventory;
        inventory::TrackTransmission& transmission;
        const platform::Clock& clock;
        platform::Shell& shell;
    };
    explicit SerialCollection(const Parts& parts) : parts_(parts) {}

    SerialCollection(const SerialCollection&) = delete;
    SerialCollection& operator=(const SerialCollection&) = delete;

    // "Start Collecting Serial #s": the collection track (created when there is none: no spots, no
    // orientation) becomes the active track of slot 1. Nothing when all 100 tracks are in use (told), and
    // nothing while a track inventory is open in either slot.
    void StartCollecting();
    // "End Serial Number Collecting": the collection track stops being active; when it holds vehicles or
    // sends empty tracks, it is sent at once (automatic sending) or the clerk is asked and the send dialog
    // opens on Yes.
    void EndCollecting();

    // A scanned label that is not a field barcode. Nothing without a current vehicle and nothing for a text
    // the vehicle already has; a vehicle with all 40 slots used is refused with a message.
    void AddScannedSerialNumber(std::string_view label);

    // The vehicle of the open "Serial Number Edit" dialog, -1 while none is open.
    void SetEditDialogVehicle(int vehicle) { editDialogVehicle_ = vehicle; }
    int EditDialogVehicle() const { return editDialogVehicle_; }
    // Counts the serial numbers stored by scans: an open edit dialog rebuilds its list when it changes.
    std::uint64_t ScanCount() const { return scanCount_; }

  private:
    // The vehicle a scanned serial number belongs to, -1 when there is none.
    int CurrentVehicle() const;

    Parts parts_;
    int editDialogVehicle_ = -1;
    std::uint64_t scanCount_ = 0;
};

}  // namespace sites
