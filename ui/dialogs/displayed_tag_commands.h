#pragma once

namespace core {
class Diagnostics;
class RailVehicles;
class StoreFiles;
}  // namespace core
namespace platform {
class Shell;
}  // namespace platform

namespace ui {

// The main screen's walk through the vehicles in read order and the delete of the vehicle shown.
// User-interface thread only.
class DisplayedTagCommands {
  public:
    // The parts it uses; each must outlive the object.
    struct Parts {
        core::Diagnostics& diagnostics;
        core::RailVehicles& vehicles;
        core::StoreFiles& storeFiles;
        platform::Shell& shell;
    };
    explicit DisplayedTagCommands(const Parts& parts) : parts_(parts) {}

    // The vehicle read before (after) the one shown, or a warning that there is none.
    void ShowPreviousTag();
    void ShowNextTag();
    // After its question, deletes the vehicle shown with its comments and shows the next vehicle in read
    // order, else the previous one, else an empty screen.
    void DeleteDisplayedTag();

  private:
    // The stored record of the vehicle shown, -1 when none is shown.
    int DisplayedIndex() const;
    void Step(bool previous);

    Parts parts_;
};

}  // namespace ui
