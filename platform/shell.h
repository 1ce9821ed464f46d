#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class BoxIcon { None, Information, Warning, Error, Question };
// The button that closed a box (the values of the original platform's button ids).
enum class BoxResult { Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };

std::string_view BoxResultName(BoxResult result);
std::string_view BoxButtonsName(BoxButtons buttons);

// One control of a dialog, addressed by its label text as shown ("Track 1", "Use track spots").
struct DialogControl {
    enum class Kind { Text, Check, List };
    std::string label;
    Kind kind = Kind::Text;
    std::string value;                 // text, list choice, or "1"/"0" for a check box
    std::vector<std::string> choices;  // list and combo boxes
};

// A modal dialog the logic opens. Its button handling lives in the logic: the shell only shows the
// controls and returns the button pressed with the controls' values.
struct DialogRequest {
    std::string name;  // the dialog's caption, e.g. "Send Track Inventory"
    std::vector<DialogControl> controls;
    std::vector<std::string> buttons;  // first = default, e.g. {"OK", "Cancel"}
};

struct DialogResult {
    std::string button;
    std::vector<DialogControl> controls;

    // The value of the control with that label, or "" when there is none.
    std::string Value(std::string_view label) const;
};

// What the program's logic asks of the screen. The Qt window implements it; tests and headless runs use a
// scripted shell. MessageBox blocks until answered; implementations may be called from worker threads and
// must hand the box to the user-interface thread themselves.
class Shell {
  public:
    virtual ~Shell() = default;

    // A modal message box owned by the main window.
    virtual BoxResult MessageBox(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) = 0;
    // Asks for the main window to be repainted (posted; returns at once).
    virtual void Repaint() = 0;
    // Asks for the main window to come to the front (posted; returns at once). Any thread. A front end
    // without windows has nothing to raise.
    virtual void BringToForeground() {}
    // The status screen shown on the main window (0 About ... 8 dynamic locomotive data).
    virtual int CurrentScreen() const = 0;
    virtual void SetCurrentScreen(int screen) = 0;
    // Shows a modal dialog and blocks until it is closed. Main thread only.
    virtual DialogResult RunDialog(const DialogRequest& request) = 0;
};

}  // namespace platform
