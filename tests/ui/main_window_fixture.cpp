#include "tests/ui/main_window_fixture.h"

#include <QTest>

namespace uitest {

void WindowFixture::TapAt(int x, int y) {
    // The soft buttons a tap may hit are those of the last paint.
    window->Screen().repaint();
    const int scale = window->Scale();
    QTest::mouseClick(&window->Screen(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(x * scale + scale / 2, y * scale + scale / 2));
}

}  // namespace uitest
