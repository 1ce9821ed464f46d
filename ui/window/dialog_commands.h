#pragma once

#include <span>

#include "program/device.h"
#include "program/menu_command_table.h"
#include "ui/dialogs/inventory_dialogs.h"

namespace ui {

// The main window's commands that open the track view, move, entry, vehicle, send and message dialogs,
// run for the window and the headless program alike. User-interface thread only; the Device must outlive
// the object.
class DialogCommands {
  public:
    explicit DialogCommands(program::Device& device) : device_(device), dialogs_(device) {}

    // Whether the id is one of these commands.
    static bool Handles(int id);
    // Runs the command; false for an id that is not one of these commands, and before the program's start
    // or after its end (nothing is done then).
    bool Run(int id);

    InventoryDialogs& Dialogs() { return dialogs_; }

  private:
    using Row = program::MenuCommandRow<DialogCommands>;
    // The table of these commands: one row per command with its handler.
    static std::span<const Row> Commands();

    program::Device& device_;
    InventoryDialogs dialogs_;
};

}  // namespace ui
