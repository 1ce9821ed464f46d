#include "core/text/text_helpers.h"

namespace core {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsBlankText(std::string_view text) {
    for (char c : text) {
        if (c != ' ') return false;
    }
    return true;
}

bool IsDigitText(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!IsAsciiDigit(c)) return false;
    }
    return true;
}

int FileNameText(std::span<char> destination, std::string_view text) {
    if (destination.empty()) return static_cast<int>(text.size());
    std::size_t n = 0;
    for (char c : text) {
        // One place stays free for the zero: a destination of 4 makes "A-12B" into "A12", while
        // the return value is still 5.
        if (n + 1 >= destination.size()) break;
        if (IsAsciiDigit(c) || IsAsciiLetter(c) || c == ' ') destination[n++] = c;
    }
    destination[n] = '\0';
    return static_cast<int>(text.size());
}

std::string FileNameTextOf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (IsAsciiDigit(c) || IsAsciiLetter(c) || c == ' ') out += c;
    }
    return out;
}

bool IsValidInitial(std::string_view text) {
    if (text.empty()) return false;
    std::size_t lastLetter = 0;  // 1-based position, 0 = none
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            lastLetter = i + 1;
        } else if (c != ' ') {
            return false;
        }
    }
    return lastLetter >= 2 && lastLetter <= 5;
}

void PadInitial(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (text.size() == 3) {
        text += ' ';
    } else if (text.size() < 3) {
        text += "  ";
    }
}

int PadToWidth(std::string& text, int width) {
    const int before = static_cast<int>(text.size());
    // The test keeps the difference positive, so a zero or negative width never reaches the
    // unsigned cast.
    if (width > before) text.append(static_cast<std::size_t>(width - before), ' ');
    return before;
}

}  // namespace core
