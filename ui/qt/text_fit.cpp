#include "ui/qt/text_fit.h"

#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>

namespace ui {

namespace {

qreal LineInkWidth(const QFontMetricsF& metrics, const QString& line) {
    if (line.isEmpty()) return 0;
    const QRectF ink = metrics.tightBoundingRect(line);
    const qreal left = std::min<qreal>(0, ink.left());
    const qreal right = std::max(metrics.horizontalAdvance(line), ink.right());
    return right - left;
}

qreal WidestLine(const QFontMetricsF& metrics, const QStringList& lines) {
    qreal widest = 0;
    for (const QString& line : lines) widest = std::max(widest, LineInkWidth(metrics, line));
    return widest;
}

// The break at a blank that makes the wider of the two lines narrowest; the text on one line when it has
// no blank.
QStringList BrokenInTwo(const QFontMetricsF& metrics, const QString& text) {
    QStringList best{text};
    qreal bestWidth = LineInkWidth(metrics, text);
    for (qsizetype at = text.indexOf(u' '); at > 0; at = text.indexOf(u' ', at + 1)) {
        const QStringList lines{text.left(at).trimmed(), text.mid(at + 1).trimmed()};
        if (lines[0].isEmpty() || lines[1].isEmpty()) continue;
        const qreal width = WidestLine(metrics, lines);
        if (width < bestWidth) {
            best = lines;
            bestWidth = width;
        }
    }
    return best;
}

// The ways the text may be laid out at one size, the preferred first.
QList<QStringList> Layouts(const QFontMetricsF& metrics, const QString& text, int maxLines) {
    if (text.contains(u'\n')) return {text.split(u'\n')};
    QList<QStringList> layouts{{text}};
    if (maxLines >= 2) {
        const QStringList two = BrokenInTwo(metrics, text);
        if (two.size() == 2) layouts.push_back(two);
    }
    return layouts;
}

int PixelSizeOf(const QFont& font) {
    if (font.pixelSize() > 0) return font.pixelSize();
    return std::max(1, static_cast<int>(QFontMetricsF(font).height()));
}

}  // namespace

qreal InkWidth(const QFont& font, const QString& text) { return WidestLine(QFontMetricsF(font), text.split(u'\n')); }

FittedText FitText(const QFont& font, const QString& text, qreal width, int maxLines, int minPixelSize) {
    const int own = PixelSizeOf(font);
    const int smallest = std::clamp(minPixelSize, 1, own);
    QFont sized = font;
    for (int pixels = own; pixels >= smallest; --pixels) {
        sized.setPixelSize(pixels);
        const QFontMetricsF metrics(sized);
        for (const QStringList& lines : Layouts(metrics, text, maxLines)) {
            if (WidestLine(metrics, lines) <= width) return FittedText{sized, lines.join(u'\n')};
        }
    }
    // Too long even at the smallest size: each line is cut to the width.
    sized.setPixelSize(smallest);
    const QFontMetricsF metrics(sized);
    QStringList lines = Layouts(metrics, text, maxLines).back();
    for (QString& line : lines) {
        // The ellipsis' own overhang is kept inside the box as well.
        qreal room = width;
        QString cut = metrics.elidedText(line, Qt::ElideRight, room);
        while (!cut.isEmpty() && LineInkWidth(metrics, cut) > width && room > 1) {
            room -= 1;
            cut = metrics.elidedText(line, Qt::ElideRight, room);
        }
        line = cut;
    }
    return FittedText{sized, lines.join(u'\n')};
}

}  // namespace ui
