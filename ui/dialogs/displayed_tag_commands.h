#pragma once

#include "program/device.h"

namespace ui {

// The main screen's walk through the vehicles in read order and the delete of the vehicle shown.
// User-interface thread only.
class DisplayedTagCommands {
  public:
    explicit DisplayedTagCommands(program::Device& device) : device_(device) {}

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

    program::Device& device_;
};

}  // namespace ui
