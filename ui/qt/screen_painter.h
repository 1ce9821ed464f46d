#pragma once

#include <QImage>
#include <QPainter>

#include "ui/qt/screen_fonts.h"
#include "ui/screens/screen_picture.h"

namespace ui {

// Draws a status screen's picture with QPainter: white background, each line in its band with its font,
// colour and alignment, the soft buttons as outlined grey rectangles with their labels. A line wider than
// its box, or a label wider than its button, is drawn in a smaller size of its font (down to 10 pixels, then
// cut with an ellipsis), so that no text leaves the screen or its box. Client pixel (x, y) becomes
// (x * scale, y * scale). User-interface thread only (or any one thread for an image).
class ScreenPainter {
  public:
    ScreenPainter() = default;

    void Paint(QPainter& painter, const ScreenPicture& picture, int scale);
    // The picture as an image of the whole client area at that scale.
    QImage Render(const ScreenPicture& picture, int scale);

    ScreenFonts& Fonts() { return fonts_; }

  private:
    ScreenFonts fonts_;
};

// The colours of the screens.
QColor InkColour(Ink ink);

}  // namespace ui
