#pragma once

#include <functional>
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
    enum class Kind {
        Text,   // a text field: value is its text
        Check,  // a check box: "1" or "0"
        List,   // a list or combo box: the chosen entry of choices (several, one per line, with multiSelect)
        Radio,  // a group of radio buttons, one per choice: the chosen one
        Label,  // a read-only text: value is the text shown
    };
    std::string label;
    Kind kind = Kind::Text;
    std::string value;
    std::vector<std::string> choices;  // List and Radio
    int maxLength = 0;                 // Text, editable List: the most characters it takes, 0 = no limit
    bool password = false;             // Text: shown as dots
    bool multiSelect = false;          // List: several entries may be chosen
    bool editable = false;             // List: a text that is not among the choices may also be typed
    bool enabled = true;
    // List: a box of lines, several in view, in which one line or none is chosen (otherwise a drop-down; a
    // multiple-selection list is always a box).
    bool listBox = false;
    // List or Radio: choosing an entry (a tap on a line or a button) answers the dialog at once, with the
    // control's label as the button pressed and the entry chosen as its value.
    bool answersOnChoice = false;
    // List shown as a report: a title and a width in pixels per column; each choice is one row whose cells are
    // separated by '\t'. Nothing is chosen in a report.
    std::vector<std::string> columns = {};
    std::vector<int> columnWidths = {};

    // The entries chosen in a multiple-selection list's value.
    static std::vector<std::string> SplitChoices(std::string_view value);
    static std::string JoinChoices(const std::vector<std::string>& chosen);
};

// A modal dialog the logic opens. Its button handling lives in the logic: the shell only shows the
// controls and returns the button pressed with the controls' values. A button the logic handles without
// closing the dialog (a refused entry, a list changed by "Add") is answered by opening the same dialog
// again with the new values: a window shell then updates the open window in place.
struct DialogRequest {
    std::string name;  // the dialog's caption, e.g. "Send Track Inventory"
    std::vector<DialogControl> controls;
    std::vector<std::string> buttons;  // first = default, e.g. {"OK", "Cancel"}
    std::string title = {};            // the caption shown when it is not the name ("Serial Number Edit - UP 1")
    // The default button when it is not the first: the one Enter presses and an unanswered headless dialog
    // takes (a list dialog's "Finish", so that a run without answers never loops through its other buttons).
    // An index outside the buttons means the first.
    int defaultButton = 0;

    // The default button's text ("OK" when there are no buttons).
    std::string DefaultButton() const;
    // The text shown on each button, in the order of buttons, when it is not the button's name (an empty
    // entry, or no entry, shows the name). The dialog is answered by the names.
    std::vector<std::string> buttonTexts = {};
    std::vector<std::string> disabledButtons = {};  // shown greyed; they cannot be pressed
    std::string closeButton = {};                   // the button that closing the window answers; empty: the last one
    std::string focus = {};                         // the label of the control that takes the keyboard focus
    // Contents that change while the dialog is up (a list of the cars read meanwhile): asked now and then while
    // the window waits for a button, on the user-interface thread. True when it has put the dialog's new
    // contents into the request given, which is then shown in place (an entry chosen in a list stays chosen
    // while it is still listed). Empty: the contents stay as they were shown.
    std::function<bool(DialogRequest&)> refresh = {};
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
    // The status screen shown on the main window (platform/screens.h: 0 About ... 8 dynamic locomotive data).
    virtual int CurrentScreen() const = 0;
    virtual void SetCurrentScreen(int screen) = 0;
    // Shows a modal dialog and blocks until one of its buttons is pressed. Main thread only.
    virtual DialogResult RunDialog(const DialogRequest& request) = 0;
    // Tells the user of a fault that loses data: a box with the error icon, unless the front end reports
    // errors its own way (a headless run's transcript). Main thread only.
    virtual void ReportError(std::string_view text, std::string_view caption) {
        (void)MessageBox(text, caption, BoxButtons::Ok, BoxIcon::Error);  // an OK box has one answer
    }
};

}  // namespace platform
