#pragma once

#include <string>
#include <string_view>

#include "ui/screens/screen_picture.h"

namespace ui {

// Lays a screen out line by line: a line takes a band of the client width, and the next line starts where
// the previous one ended. Every drawn text is cut to 100 characters, as the device draws at most that.
class ScreenWriter {
  public:
    ScreenWriter(ScreenPicture& picture, std::string_view name);

    // A line in the band [top, bottom) across the whole width; the next line starts at bottom.
    void Band(std::string_view text, int top, int bottom, TextStyle style);
    // A line of that height where the previous one ended.
    void Next(std::string_view text, int height, TextStyle style);
    // A line in a box of its own (columns); does not move the cursor.
    void Box(std::string_view text, ScreenRect box, TextStyle style, Align align);
    void Space(int pixels) { y_ += pixels; }
    int Y() const { return y_; }

    // The soft buttons: each one sets its flag. fillGrey is 180, or 150 on the About screen.
    void MenuButton(int fontPixels = 18, std::uint8_t fillGrey = 180);
    void SwitchTrackButton();
    void SkipSpotButton();
    // Any other framed button, drawn as the soft buttons are; it sets no flag.
    void Button(SoftButton button, ScreenRect rect, std::string_view label, int fontPixels = 18);

  private:
    ScreenPicture& picture_;
    int y_ = 0;
};

}  // namespace ui
