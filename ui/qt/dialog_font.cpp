#include "ui/qt/dialog_font.h"

#include <QApplication>
#include <algorithm>

namespace ui {

QFont DialogFont(int scale) {
    QFont font = QApplication::font();
    font.setPixelSize(kDialogFontPixels * std::max(1, scale));
    return font;
}

}  // namespace ui
