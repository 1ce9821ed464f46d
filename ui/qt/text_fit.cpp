#include "ui/qt/text_fit.h"

#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <optional>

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

// The break at a blank that makes the wider of the two lines narrowest.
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

// The text's words filled into lines of that width, as many words to a line as fit (a word wider than the
// width has a line of its own).
QStringList Filled(const QFontMetricsF& metrics, const QString& text, qreal width) {
    QStringList lines;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!lines.isEmpty()) {
            const QString longer = lines.back() + u' ' + word;
            if (LineInkWidth(metrics, longer) <= width) {
                lines.back() = longer;
                continue;
            }
        }
        lines.push_back(word);
    }
    return lines;
}

// The text laid out at one size in at most maxLines lines of that width (two lines as even as they can be),
// or nothing when it does not fit so. A text that holds '\n' keeps its own lines.
std::optional<QStringList> LaidOut(const QFontMetricsF& metrics, const QString& text, qreal width, int maxLines) {
    QStringList lines = text.contains(u'\n') ? text.split(u'\n') : QStringList{text};
    if (WidestLine(metrics, lines) <= width) return lines;
    if (maxLines < 2 || text.contains(u'\n')) return std::nullopt;
    lines = Filled(metrics, text, width);
    if (lines.size() > maxLines || WidestLine(metrics, lines) > width) return std::nullopt;
    if (lines.size() == 2) lines = BrokenInTwo(metrics, text);
    return lines;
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
        if (const auto lines = LaidOut(QFontMetricsF(sized), text, width, maxLines)) {
            return FittedText{sized, lines->join(u'\n')};
        }
    }
    // Too long even at the smallest size: filled into its lines, the last one cut to the width.
    sized.setPixelSize(smallest);
    const QFontMetricsF metrics(sized);
    QStringList lines = text.contains(u'\n') ? text.split(u'\n') : QStringList{text};
    if (maxLines >= 2 && !text.contains(u'\n')) {
        lines = Filled(metrics, text, width);
        while (lines.size() > maxLines) {
            const QString last = lines.takeLast();
            lines.back() += u' ' + last;
        }
    }
    for (QString& line : lines) {
        // The ellipsis' own overhang is kept inside the width as well.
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
