#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/screens/screen_fit.h"
#include "ui/screens/screen_writer.h"

namespace {

// A screen of `count` lines of `height` pixels from the top, each in an 18-pixel font, with or without the
// Menu button.
ui::ScreenPicture Lines(int count, int height, bool menu) {
    ui::ScreenPicture picture;
    ui::ScreenWriter out(picture, "Test");
    for (int i = 0; i < count; ++i) out.Next("line " + std::to_string(i), height, ui::TextStyle{18});
    if (menu) out.MenuButton();
    return picture;
}

TEST(FitLinesAboveButtonsTest, TightensOrStopsTheLinesAboveTheSoftButtons) {
    const struct {
        const char* name;
        int count;
        int height;
        bool menu;
        std::size_t kept;  // lines left
        int lastBottom;    // bottom of the last line left
        int pixels;        // their font
    } cases[] = {
        {"ending above the buttons: as laid out", 13, 17, true, 13, 221, 18},
        {"ending at the last free row", 1, 223, true, 1, 223, 18},
        {"no buttons: nothing to keep clear of", 20, 17, false, 20, 340, 18},
        // 16 lines of 17 end at 272: tightened by 223/272, so 17-pixel steps become about 14.
        {"a little too long: tightened", 16, 17, true, 16, 223, 14},
        // 20 lines end at 340: the tightest factor (7/10) ends line 18 at 214, line 19 at 226.
        {"far too long: tightest, then stopped", 20, 17, true, 18, 214, 12},
    };
    for (const auto& c : cases) {
        ui::ScreenPicture picture = Lines(c.count, c.height, c.menu);
        ui::FitLinesAboveButtons(picture);
        ASSERT_EQ(picture.lines.size(), c.kept) << c.name;
        EXPECT_EQ(picture.lines.back().box.bottom, c.lastBottom) << c.name;
        EXPECT_EQ(picture.lines.back().text, "line " + std::to_string(c.kept - 1)) << c.name << ": the top ones stay";
        for (std::size_t i = 0; i < picture.lines.size(); ++i) {
            const ui::ScreenLine& line = picture.lines[i];
            EXPECT_EQ(line.style.pixels, c.pixels) << c.name << ", line " << i;
            if (c.menu) {
                EXPECT_LE(line.box.bottom, ui::kLinesEndAbove) << c.name << ", line " << i;
            }
            // Tightened bands still follow each other without a gap or an overlap.
            if (i > 0) {
                EXPECT_EQ(line.box.top, picture.lines[i - 1].box.bottom) << c.name << ", line " << i;
            }
        }
    }
}

}  // namespace
