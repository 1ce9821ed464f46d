#pragma once

#include "ui/screens/screen_picture.h"

namespace ui {

// The first row the soft buttons cover: their outlines are drawn 2 pixels outside the buttons with a pen
// 3 pixels wide, so the topmost button row 227 is outlined from row 224 on; one blank row is kept above.
inline constexpr int kLinesEndAbove = kMenuButton.top - 2 - 2;

// The most a screen's lines are tightened to stay above the soft buttons: 7/10 of their heights, which keeps
// an 18-pixel line at 12 pixels. Lines still below the buttons then are left out.
inline constexpr int kTightestNumerator = 7;
inline constexpr int kTightestDenominator = 10;

// Keeps a screen's lines above its soft buttons. When a screen draws a button and its lines run lower than
// kLinesEndAbove, every band and font is tightened by the same factor (the screen keeps its proportions);
// when even the tightest factor leaves lines below the buttons, those lines are not drawn. A screen without
// buttons, or whose lines end above them, is left as it is.
void FitLinesAboveButtons(ScreenPicture& picture);

}  // namespace ui
