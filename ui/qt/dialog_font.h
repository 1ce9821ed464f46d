#pragma once

#include <QFont>

namespace ui {

// The pixel height of the dialogs' and message boxes' text at scale 1, the size of the handheld's dialog
// font on its 240-pixel screen.
inline constexpr int kDialogFontPixels = 12;

// The desktop's font at the dialogs' size for that scale of the window, so that a dialog drawn at scale 3
// looks as it does at scale 1, only larger. Needs the Qt application object.
QFont DialogFont(int scale);

}  // namespace ui
