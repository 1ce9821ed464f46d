#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class BoxIcon { None, Information, Warning, Error, Question };
// The button that closed a box (the values of the original platform's button ids).
enum class BoxResult { Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };

std::string_view BoxResultName(BoxResult result);
std::string_view BoxButtonsName(BoxButtons buttons);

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
    // The status screen shown on the main window (0 About ... 8 dynamic locomotive data).
    virtual int CurrentScreen() const = 0;
    virtual void SetCurrentScreen(int screen) = 0;
};

}  // namespace platform
