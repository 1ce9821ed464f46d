#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include "tests/ui/qt_application.h"
#include "ui/qt/text_fit.h"

namespace {

// The ways a text is fitted to a width, the width given as a share of the text's own width on one line in
// its own font (so that the cases hold for any font the machine has).
TEST(FitTextTest, KeepsBreaksShrinksOrCutsToTheWidth) {
    uitest::QtApplication();
    QFont font;
    font.setPixelSize(20);
    const QString text = QStringLiteral("System and Maintenance Fields");
    const qreal whole = ui::InkWidth(font, text);
    const struct {
        const char* name;
        QString text;
        qreal width;
        int maxLines;
        int smallest;
        QString expected;  // empty: not checked
        int lines;
        bool smaller;
        bool cut;
    } cases[] = {
        {"fits as it is", text, whole + 1, 3, 10, text, 1, false, false},
        {"two even lines", text, whole * 0.7, 2, 10, QStringLiteral("System and\nMaintenance Fields"), 2, false, false},
        // Filled greedily it would be "Delete track inventory after" over "sending".
        {"two lines as even as they can be", QStringLiteral("Delete track inventory after sending"),
         ui::InkWidth(font, QStringLiteral("Delete track inventory after sending")) * 0.85, 2, 10,
         QStringLiteral("Delete track inventory\nafter sending"), 2, false, false},
        {"three lines", text, whole * 0.45, 3, 10, QStringLiteral("System and\nMaintenance\nFields"), 3, false, false},
        {"one line only: smaller", text, whole * 0.8, 1, 10, text, 1, true, false},
        {"smaller on two lines", text, whole * 0.4, 2, 10, {}, 2, true, false},
        {"its own breaks are kept", QStringLiteral("Switch\nTrack"), whole, 3, 10, QStringLiteral("Switch\nTrack"), 2,
         false, false},
        {"too long at the smallest size: cut", text, whole * 0.2, 1, 15, {}, 1, true, true},
    };
    for (const auto& c : cases) {
        const ui::FittedText fitted = ui::FitText(font, c.text, c.width, c.maxLines, c.smallest);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(fitted.text.toStdString(), c.expected.toStdString()) << c.name;
        }
        EXPECT_EQ(fitted.text.count(u'\n') + 1, c.lines) << c.name << ": " << fitted.text.toStdString();
        EXPECT_LE(ui::InkWidth(fitted.font, fitted.text), c.width) << c.name;
        EXPECT_GE(fitted.font.pixelSize(), c.smallest) << c.name;
        EXPECT_EQ(fitted.font.pixelSize() < 20, c.smaller) << c.name;
        EXPECT_EQ(fitted.text.contains(QChar(0x2026)), c.cut) << c.name;
        if (!c.cut) {
            EXPECT_EQ(QString(fitted.text).replace(u'\n', u' ').toStdString(),
                      QString(c.text).replace(u'\n', u' ').toStdString())
                << c.name;
        }
    }
}

}  // namespace
