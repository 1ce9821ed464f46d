#include "ui/qt/screen_painter.h"

#include <QPen>

#include "ui/qt/text_fit.h"

namespace ui {

namespace {

// Edges become a position and size: left 10 and right 50 at scale 2 give x 20 and width 80.
QRect Scaled(const ScreenRect& r, int scale) {
    return QRect(r.left * scale, r.top * scale, (r.right - r.left) * scale, (r.bottom - r.top) * scale);
}

Qt::Alignment AlignmentOf(Align align) {
    switch (align) {
        case Align::Left:
            return Qt::AlignLeft;
        case Align::Right:
            return Qt::AlignRight;
        case Align::Centre:
            break;
    }
    return Qt::AlignHCenter;
}

// A text keeps a pixel clear of its box's sides (and of the screen's edges), and is never drawn smaller than
// this to make it fit.
constexpr int kSideMargin = 1;
constexpr int kSmallestTextPixels = 10;

// Program texts are 8-bit (the GPS screen's degree sign is Latin-1 0xB0).
QString Text(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QColor InkColour(Ink ink) {
    switch (ink) {
        case Ink::Blue:
            return QColor(0, 0, 255);
        case Ink::Red:
            return QColor(255, 0, 0);
        case Ink::Black:
            break;
    }
    return QColor(0, 0, 0);
}

void ScreenPainter::Paint(QPainter& painter, const ScreenPicture& picture, int scale) {
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRect(0, 0, kClientWidth * scale, kClientHeight * scale), Qt::white);
    for (const ScreenLine& line : picture.lines) {
        // A line wider than its box takes a smaller size of its font (the screen is only 240 pixels wide).
        const QRect box = Scaled(line.box, scale).adjusted(kSideMargin * scale, 0, -kSideMargin * scale, 0);
        const FittedText fitted = FitText(fonts_.Font(line.style.pixels, line.style.bold, line.style.italic, scale),
                                          Text(line.text), box.width(), 1, kSmallestTextPixels * scale);
        painter.setFont(fitted.font);
        painter.setPen(InkColour(line.style.ink));
        // A line taller than its band is drawn centred beyond it, as the device draws it.
        painter.drawText(box, AlignmentOf(line.align) | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                         fitted.text);
    }
    for (const ButtonDrawing& button : picture.buttons) {
        const ScreenRect outline{button.rect.left - 2, button.rect.top - 2, button.rect.right + 2,
                                 button.rect.bottom + 2};
        QPen pen(Qt::black);
        pen.setWidth(3 * scale);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(QColor(button.fillGrey, button.fillGrey, button.fillGrey));
        painter.drawRect(Scaled(outline, scale));
        QString label = Text(button.label);
        label.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QRect inside = Scaled(button.rect, scale).adjusted(kSideMargin * scale, 0, -kSideMargin * scale, 0);
        const FittedText fitted = FitText(fonts_.Font(button.fontPixels, true, false, scale), label, inside.width(), 1,
                                          kSmallestTextPixels * scale);
        painter.setFont(fitted.font);
        painter.setPen(Qt::black);
        painter.drawText(inside, Qt::AlignCenter | Qt::TextDontClip, fitted.text);
    }
    painter.restore();
}

QImage ScreenPainter::Render(const ScreenPicture& picture, int scale) {
    // A new QImage holds undefined pixels; Paint's white fill covers exactly this size.
    QImage image(kClientWidth * scale, kClientHeight * scale, QImage::Format_RGB32);
    QPainter painter(&image);
    Paint(painter, picture, scale);
    painter.end();
    return image;
}

}  // namespace ui
