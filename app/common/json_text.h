#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class JsonArray;

// Appends `text` as a JSON string: quotes, backslashes and control characters escaped. The programs' texts
// are 8-bit, not UTF-8, so every byte of 0x7F and above is written as \u00XX of that byte; a reader of the
// JSON gets every byte back.
void AppendJsonString(std::string& out, std::string_view text);

// Builds one JSON object as text on one line, members in the order they are added.
class JsonObject {
  public:
    JsonObject& Number(std::string_view key, std::int64_t value);
    JsonObject& Bool(std::string_view key, bool value);
    JsonObject& String(std::string_view key, std::string_view value);
    JsonObject& Null(std::string_view key);
    JsonObject& Object(std::string_view key, const JsonObject& value);
    JsonObject& Array(std::string_view key, const JsonArray& value);
    JsonObject& StringArray(std::string_view key, const std::vector<std::string>& values);
    // The object's text, without a line end.
    std::string Text() const { return text_ + "}"; }

  private:
    void Key(std::string_view key);

    std::string text_ = "{";
    bool empty_ = true;
};

// Builds one JSON array as text.
class JsonArray {
  public:
    JsonArray& Number(std::int64_t value);
    JsonArray& String(std::string_view value);
    JsonArray& Object(const JsonObject& value);
    std::string Text() const { return text_ + "]"; }

  private:
    void Separator();

    std::string text_ = "[";
    bool empty_ = true;
};

}  // namespace app
