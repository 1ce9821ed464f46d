#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "ui/qt/screen_painter.h"
#include "ui/screens/screen_picture.h"

namespace ui {

// The main window's client area: the status screen drawn at a whole scale of the handheld's 240 x 268
// pixels, with a tap at window pixel (x, y) handed on as client pixel (x / scale, y / scale). The program
// asks for a paint with Refresh, which draws only a screen that has changed since the last paint.
// User-interface thread only.
class ScreenWidget final : public QWidget {
  public:
    ScreenWidget(int scale, std::function<ScreenPicture()> compose, std::function<void(int, int)> tapped,
                 QWidget* parent);

    int Scale() const { return scale_; }
    // Composes the screen and asks for a paint when it differs from the one painted last (or none has been
    // painted yet). The window system's own paints (an exposed window) always draw.
    void Refresh();
    // Paints since the widget was made.
    int Paints() const { return paints_; }
    // The screen as it would be painted now, at scale 1.
    QImage RenderAtScaleOne();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    int scale_;
    std::function<ScreenPicture()> compose_;
    std::function<void(int, int)> tapped_;
    ScreenPainter painter_;
    std::optional<ScreenPicture> painted_;
    int paints_ = 0;
};

}  // namespace ui
