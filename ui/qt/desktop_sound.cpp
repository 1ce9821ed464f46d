/*
 * Tells the callback, when one is set, then beeps.
 */
#include "ui/qt/desktop_sound.h"

#include <QApplication>

namespace ui {

void DesktopSound::PlaySync(std::string_view name) {
    if (played_) played_(name);
    QApplication::beep();
}

}  // namespace ui
