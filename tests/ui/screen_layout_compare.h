#pragma once

#include <QImage>
#include <string>
#include <vector>

namespace uitest {

// What a screen image is compared by: for each kind of ink (blue, black and red text, the two button
// greys), the runs of pixel rows that hold it, each with its horizontal extent and its amount of ink. Two
// renderings of the same screen with slightly different font rasterisation give the same runs within a few
// pixels; a moved, recoloured, added, removed or changed line or button does not.
enum class InkKind { Blue, Black, Red, Grey150, Grey180 };

struct InkRun {
    InkKind kind;
    int top;
    int bottom;  // inclusive
    int left;
    int right;  // inclusive
    int pixels;
};

std::vector<InkRun> InkRuns(const QImage& image);

// Empty when the two images show the same layout; otherwise a description of the first differences.
std::string CompareScreenLayouts(const QImage& expected, const QImage& actual);

// Compares the image with the reference image of that name in tests/ui/reference/. With the environment
// variable AEI_UPDATE_SCREEN_REFERENCES=1 the reference is written from the image instead (then the
// result is empty). A missing reference is a difference.
std::string CompareWithReference(const QImage& image, const std::string& name);

}  // namespace uitest
