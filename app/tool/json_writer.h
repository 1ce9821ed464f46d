#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// Appends `text` as a JSON string: quotes, backslashes and control characters escaped; the program's
// texts are 8-bit, so every byte of 0x7F and above is written as \u00XX of that byte.
void AppendJsonString(std::string& out, std::string_view text);

// Builds one JSON object on one line, members in the order they are added.
class JsonObject {
  public:
    JsonObject& Number(std::string_view key, std::int64_t value);
    JsonObject& Bool(std::string_view key, bool value);
    JsonObject& String(std::string_view key, std::string_view value);
    JsonObject& Null(std::string_view key);
    JsonObject& StringArray(std::string_view key, const std::vector<std::string>& values);
    // The object text, without a line end.
    std::string Text() const { return text_ + "}"; }

  private:
    void Key(std::string_view key);

    std::string text_ = "{";
    bool empty_ = true;
};

}  // namespace tool
