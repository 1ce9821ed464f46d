#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The main window's client area in the handheld's pixels; every screen is laid out in these.
inline constexpr int kClientWidth = 240;
inline constexpr int kClientHeight = 268;

// A rectangle of client pixels; right and bottom are exclusive.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // Taps test the soft buttons with their edges included.
    bool ContainsInclusive(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The three soft buttons, fixed when the window is created.
inline constexpr ScreenRect kMenuButton{91, 227, 147, 263};
inline constexpr ScreenRect kLeftButton{15, 227, 71, 263};
inline constexpr ScreenRect kRightButton{167, 227, 223, 263};
// On the serial numbers screen the Menu area reaches 50 pixels further to either side.
inline constexpr ScreenRect kSerialMenuArea{41, 227, 197, 263};

inline constexpr std::string_view kMenuLabel = "Menu";
inline constexpr std::string_view kSwitchTrackLabel = "Switch\r\nTrack";
inline constexpr std::string_view kSkipSpotLabel = "Skip\r\nSpot";

// Which soft buttons the last paint drew; the tap handling only answers a button that was drawn.
struct SoftButtonFlags {
    bool menuButtonShown = false;
    bool switchTrackShown = false;
    bool skipSpotShown = false;
    friend bool operator==(const SoftButtonFlags&, const SoftButtonFlags&) = default;
};

enum class Ink : std::uint8_t { Black, Blue, Red };
enum class Align : std::uint8_t { Centre, Left, Right };

// Font sizes are pixel heights of the font's line (ascent plus descent), as the handheld's system font
// is asked for them.
struct TextStyle {
    int pixels = 18;
    bool bold = false;
    bool italic = false;
    Ink ink = Ink::Black;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// One line of text: drawn on one line, vertically centred in its box and aligned as given. The text is the
// program's 8-bit text (Latin-1), at most 100 characters.
struct ScreenLine {
    std::string text;
    ScreenRect box;
    TextStyle style;
    Align align = Align::Centre;
    friend bool operator==(const ScreenLine&, const ScreenLine&) = default;
};

// Left, Menu and Right are the three soft buttons; Framed any other framed button a screen draws (the site
// editions' manual entry buttons).
enum class SoftButton : std::uint8_t { Left, Menu, Right, Framed };

// A soft button as drawn: an outline 3 pixels wide, 2 pixels outside the button's rectangle, filled with a
// grey and the label centred ("\r\n" splits it over two lines).
struct ButtonDrawing {
    SoftButton button = SoftButton::Menu;
    ScreenRect rect;
    std::string label;
    int fontPixels = 18;
    std::uint8_t fillGrey = 180;
    friend bool operator==(const ButtonDrawing&, const ButtonDrawing&) = default;
};

// Everything one paint of a status screen draws, on a white background, from the store's data at the
// moment of the paint. Screens keep no state of their own besides the flags.
struct ScreenPicture {
    std::string_view name;  // the screen's trace name, e.g. "DisplayAbout"
    std::vector<ScreenLine> lines;
    std::vector<ButtonDrawing> buttons;
    SoftButtonFlags shown;

    // The text of every line, top to bottom, for tests and the control socket's state.
    std::vector<std::string> Texts() const;
    // Equal pictures draw the same pixels.
    friend bool operator==(const ScreenPicture&, const ScreenPicture&) = default;
};

}  // namespace ui
