#pragma once

#include <QFont>
#include <QString>

namespace ui {

// A text as it is to be drawn so that it fits a box: the font (maybe smaller than the one asked for) and the
// text, with '\n' where it is broken over lines.
struct FittedText {
    QFont font;
    QString text;
};

// The width the text's ink takes in that font, the widest of its lines: the advance, widened where a glyph
// reaches beyond it (italic overhangs).
qreal InkWidth(const QFont& font, const QString& text);

// Fits a text into that width: in its own font when it fits on one line; else filled over up to maxLines
// lines, broken at blanks (two lines as even as they can be); else the same in the largest smaller pixel
// size, down to minPixelSize, that fits. At the smallest size a text that still does not fit is cut with an
// ellipsis. A text that holds '\n' keeps its own lines.
FittedText FitText(const QFont& font, const QString& text, qreal width, int maxLines, int minPixelSize);

}  // namespace ui
