#pragma once

#include <string>

namespace core {
class Diagnostics;
class Store;
}  // namespace core
namespace platform {
class Shell;
}  // namespace platform
namespace sites {
class SiteEntry;
}  // namespace sites

namespace ui {

// Labels of the site entry dialogs' controls (the vehicle entry takes those of the manual entry dialog).
namespace site_dialog {
inline constexpr char kVehicleEntry[] = "Manual Vehicle ID Entry";
inline constexpr char kStationEntry[] = "Manual Station Entry";
inline constexpr char kBayEntry[] = "Manual Loading Bay Entry";
inline constexpr char kCraneEntry[] = "Manual Fuel Crane Entry";
inline constexpr char kGallonsEntry[] = "Gallons Entry";
inline constexpr char kValveEntry[] = "Manual Vehicle Valve Entry";
inline constexpr char kStation[] = "Station";
inline constexpr char kBay[] = "Loading Bay";
inline constexpr char kCrane[] = "Fuel Crane";
inline constexpr char kGallons[] = "Gallons";
inline constexpr char kValve[] = "Valve Number";
inline constexpr char kCaption[] = "Manual Entry";
}  // namespace site_dialog

// The manual entry dialogs of the site editions: the vehicle (by initial and number, with the memorized
// initials and a keypad), the site value from the edition's list (stations, loading bays, fuel cranes) or
// typed (a valve), and the gallons with a keypad. A refused entry leaves its dialog open; an accepted one
// goes to the site entry. User-interface thread only; everything referenced must outlive the object.
class SiteEntryDialogs {
  public:
    struct Parts {
        core::Diagnostics& diagnostics;
        core::Store& store;
        platform::Shell& shell;
        sites::SiteEntry& entry;
    };
    explicit SiteEntryDialogs(const Parts& parts) : parts_(parts) {}

    void ManualVehicle();
    void ManualSite();
    void ManualGallons();

  private:
    void ChooseFromList();
    void TypeValve();

    Parts parts_;
};

}  // namespace ui
