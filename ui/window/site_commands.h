#pragma once

#include <span>

#include "program/device.h"
#include "program/menu_command_table.h"
#include "ui/dialogs/site_entry_dialogs.h"

namespace ui {

class WindowPorts;

// The site editions' commands and taps (customer codes 12 to 15): the manual entry commands of their pop-up
// menu and entry buttons, each after the unsent-data question, and the taps on the entry screen (a manual
// entry button, Menu, Send, Clear). User-interface thread only; the Device and the ports must outlive the
// object.
class SiteCommands {
  public:
    SiteCommands(program::Device& device, WindowPorts& ports);

    static bool Handles(int id);
    // Greyed outside the edition that has the command.
    bool Available(int id) const;
    // False for an id that is not one of these commands or is greyed (nothing is done then).
    bool Run(int id);

    // A tap on the entry screen at client pixel (x, y).
    void Tap(int x, int y);

  private:
    using Row = program::MenuCommandRow<SiteCommands>;
    static std::span<const Row> Commands();
    // The manual entry, after the unsent-data question.
    template <typename Open>
    void Guarded(Open open);

    program::Device& device_;
    WindowPorts& ports_;
    SiteEntryDialogs dialogs_;
};

}  // namespace ui
