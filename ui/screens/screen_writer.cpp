#include "ui/screens/screen_writer.h"

#include "ui/screens/screen_text.h"

namespace ui {

namespace {

constexpr std::size_t kMostDrawnCharacters = 100;

}  // namespace

std::vector<std::string> ScreenPicture::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const ScreenLine& line : lines) texts.push_back(line.text);
    return texts;
}

ScreenWriter::ScreenWriter(ScreenPicture& picture, std::string_view name) : picture_(picture) {
    // Drops whatever the picture held, so a used one can be passed in again.
    picture_ = ScreenPicture{};
    picture_.name = name;
    // Every screen offers the Menu button; the vehicle screens add their own two again when they draw them.
    picture_.shown = SoftButtonFlags{true, false, false};
}

void ScreenWriter::Band(std::string_view text, int top, int bottom, TextStyle style) {
    Box(text, ScreenRect{0, top, kClientWidth, bottom}, style, Align::Centre);
    // Next relies on this: after a band from 0 to 30, a Next of height 20 takes 30 to 50.
    y_ = bottom;
}

void ScreenWriter::Next(std::string_view text, int height, TextStyle style) { Band(text, y_, y_ + height, style); }

void ScreenWriter::Box(std::string_view text, ScreenRect box, TextStyle style, Align align) {
    // Characters beyond the limit are lost here, so Texts returns the cut text too.
    picture_.lines.push_back(ScreenLine{std::string(Cut(text, kMostDrawnCharacters)), box, style, align});
}

void ScreenWriter::MenuButton(int fontPixels, std::uint8_t fillGrey) {
    picture_.buttons.push_back(
        ButtonDrawing{SoftButton::Menu, kMenuButton, std::string(kMenuLabel), fontPixels, fillGrey});
    picture_.shown.menuButtonShown = true;
}

void ScreenWriter::SwitchTrackButton() {
    picture_.buttons.push_back(ButtonDrawing{SoftButton::Left, kLeftButton, std::string(kSwitchTrackLabel), 18, 180});
    picture_.shown.switchTrackShown = true;
}

void ScreenWriter::SkipSpotButton() {
    picture_.buttons.push_back(ButtonDrawing{SoftButton::Right, kRightButton, std::string(kSkipSpotLabel), 18, 180});
    picture_.shown.skipSpotShown = true;
}

void ScreenWriter::Button(SoftButton button, ScreenRect rect, std::string_view label, int fontPixels) {
    picture_.buttons.push_back(ButtonDrawing{button, rect, std::string(label), fontPixels, 180});
}

}  // namespace ui
