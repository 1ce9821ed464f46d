#include "ui/qt/screen_widget.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

ScreenWidget::ScreenWidget(int scale, std::function<ScreenPicture()> compose, std::function<void(int, int)> tapped,
                           QWidget* parent)
    : QWidget(parent), scale_(std::max(1, scale)), compose_(std::move(compose)), tapped_(std::move(tapped)) {
    setFixedSize(kClientWidth * scale_, kClientHeight * scale_);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void ScreenWidget::paintEvent(QPaintEvent*) {
    painted_ = compose_();
    ++paints_;
    QPainter painter(this);
    painter_.Paint(painter, *painted_, scale_);
}

void ScreenWidget::Refresh() {
    if (painted_ && compose_() == *painted_) return;
    update();
}

void ScreenWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    // Integer division undoes the scale: at scale 2 a press at (183, 491) becomes (91, 245), on
    // the Menu button's left edge.
    tapped_(at.x() / scale_, at.y() / scale_);
}

QImage ScreenWidget::RenderAtScaleOne() { return painter_.Render(compose_(), 1); }

}  // namespace ui
