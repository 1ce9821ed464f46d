#pragma once

namespace program {
class Device;
}  // namespace program

// The Setup menu's commands that open the setup dialogs, for the window's command dispatch (which both the
// window and the headless program run). "Lock Setup Parameters" belongs to the window, which also greys its
// menu item. User-interface thread only.
namespace ui::setup {

// True for a command id that RunSetupCommand runs.
bool IsSetupCommand(int id);

// Opens the dialog of that command and returns when it is closed; false (nothing done) for any other id.
bool RunSetupCommand(program::Device& device, int id);

}  // namespace ui::setup
