#pragma once

#include <QFont>
#include <QString>
#include <map>
#include <tuple>

namespace ui {

// The one font the screens are drawn with, DejaVu Sans Condensed, registered with the application from its
// Debian package, so that the screens look the same on every machine. A size is asked for as the pixel
// height of the font's line (ascent plus descent), as the handheld's system font is. Needs the Qt
// application object; user-interface thread only.
class ScreenFonts {
  public:
    ScreenFonts();

    // False when the font files could not be registered; the screens are then drawn with Qt's default font.
    bool Loaded() const { return loaded_; }
    // The font whose line is that many pixels high (at scale 1), multiplied by the scale.
    const QFont& Font(int linePixels, bool bold, bool italic, int scale);

  private:
    bool loaded_ = false;
    QString family_;
    double lineToPixelSize_ = 1.0;  // pixel size per pixel of line height
    std::map<std::tuple<int, bool, bool, int>, QFont> cache_;
};

}  // namespace ui
