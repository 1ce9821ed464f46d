#pragma once

namespace core {
class Diagnostics;
class Store;
struct OptionsRecord;
}  // namespace core
namespace platform {
class Shell;
}  // namespace platform

namespace ui {

// "Delete All Track Inventory": after its question, every vehicle of every track and yard goes, with the
// serial numbers and the comments; the tracks stay. User-interface thread only.
class DeleteAllInventory {
  public:
    // The parts it uses (the whole store: it empties every table); each must outlive the object.
    struct Parts {
        core::Diagnostics& diagnostics;
        core::Store& store;
        const core::OptionsRecord& options;
        platform::Shell& shell;
    };
    explicit DeleteAllInventory(const Parts& parts) : parts_(parts) {}

    // True when the inventory was deleted (the question answered Yes).
    bool DeleteAllTrackInventory();

  private:
    Parts parts_;
};

}  // namespace ui
