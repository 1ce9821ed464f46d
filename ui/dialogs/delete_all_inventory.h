#pragma once

#include "program/device.h"

namespace ui {

// "Delete All Track Inventory": after its question, every vehicle of every track and yard goes, with the
// serial numbers and the comments; the tracks stay. User-interface thread only.
class DeleteAllInventory {
  public:
    explicit DeleteAllInventory(program::Device& device) : device_(device) {}

    // True when the inventory was deleted (the question answered Yes).
    bool DeleteAllTrackInventory();

  private:
    program::Device& device_;
};

}  // namespace ui
