#include "ui/screens/screen_fit.h"

#include <algorithm>

namespace ui {

namespace {

// Rows scale from the top of the screen, so that a band that started where the one above it ended still does.
int Tightened(int row, int numerator, int denominator) { return row * numerator / denominator; }

}  // namespace

void FitLinesAboveButtons(ScreenPicture& picture) {
    if (picture.buttons.empty() || picture.lines.empty()) return;
    int lowest = 0;
    for (const ScreenLine& line : picture.lines) lowest = std::max(lowest, line.box.bottom);
    if (lowest <= kLinesEndAbove) return;

    int numerator = kLinesEndAbove;
    int denominator = lowest;
    if (numerator * kTightestDenominator < denominator * kTightestNumerator) {
        numerator = kTightestNumerator;
        denominator = kTightestDenominator;
    }
    for (ScreenLine& line : picture.lines) {
        line.box.top = Tightened(line.box.top, numerator, denominator);
        line.box.bottom = Tightened(line.box.bottom, numerator, denominator);
        line.style.pixels = std::max(1, Tightened(line.style.pixels, numerator, denominator));
    }
    std::erase_if(picture.lines, [](const ScreenLine& line) { return line.box.bottom > kLinesEndAbove; });
}

}  // namespace ui
