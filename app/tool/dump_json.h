#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// Writes one JSON value, indented by two blanks per level, members in the order they are written. Texts are
// the program's 8-bit texts, escaped as app::AppendJsonString does. The caller pairs every Begin with its End.
class JsonWriter {
  public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The key of the next value of the open object.
    void Key(std::string_view key);

    void Number(std::int64_t value);
    void String(std::string_view text);
    void Bool(bool value);
    void Null();
    // A short array of numbers on one line.
    void Numbers(std::span<const std::int64_t> values);

    // Key and value in one call.
    void Int(std::string_view key, std::int64_t value) {
        Key(key);
        Number(value);
    }
    void Text(std::string_view key, std::string_view text) {
        Key(key);
        String(text);
    }
    void Flag(std::string_view key, bool value) {
        Key(key);
        Bool(value);
    }

    // The text written so far, with a line end when the value is complete.
    std::string Take();

  private:
    struct Level {
        bool array = false;
        bool empty = true;
    };
    void BeforeValue();
    void Close(char bracket);
    void Indent();

    std::string out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

// Lower-case hex digits, two per byte.
std::string HexOf(std::span<const std::uint8_t> bytes);

}  // namespace tool
