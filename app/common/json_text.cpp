/*
 * Builds JSON by appending to a string that stays open: the bracket is there from the start, and
 * Text() adds the closing one to a copy. An object's adders go through Key and an array's through
 * Separator, which use empty_ to put a comma before each entry but the first. A nested value is
 * copied as it stands at the call, so later additions to it don't reach the parent. Adders return
 * *this, so calls chain.
 */
#include "app/common/json_text.h"

namespace app {

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        // Where char is signed, a byte such as 0xE9 would be negative, and its shifted value would
        // index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c >= 0x7f) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void JsonObject::Key(std::string_view key) {
    if (!empty_) text_ += ',';
    empty_ = false;
    AppendJsonString(text_, key);
    text_ += ':';
}

JsonObject& JsonObject::Number(std::string_view key, std::int64_t value) {
    Key(key);
    text_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::Bool(std::string_view key, bool value) {
    Key(key);
    text_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::String(std::string_view key, std::string_view value) {
    Key(key);
    AppendJsonString(text_, value);
    return *this;
}

JsonObject& JsonObject::Null(std::string_view key) {
    Key(key);
    text_ += "null";
    return *this;
}

JsonObject& JsonObject::Object(std::string_view key, const JsonObject& value) {
    Key(key);
    text_ += value.Text();
    return *this;
}

JsonObject& JsonObject::Array(std::string_view key, const JsonArray& value) {
    Key(key);
    text_ += value.Text();
    return *this;
}

JsonObject& JsonObject::StringArray(std::string_view key, const std::vector<std::string>& values) {
    Key(key);
    text_ += '[';
    // Commas go by index here, because empty_ belongs to the object and Key has already cleared
    // it. An empty vector gives [].
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text_ += ',';
        AppendJsonString(text_, values[i]);
    }
    text_ += ']';
    return *this;
}

void JsonArray::Separator() {
    if (!empty_) text_ += ',';
    empty_ = false;
}

JsonArray& JsonArray::Number(std::int64_t value) {
    Separator();
    text_ += std::to_string(value);
    return *this;
}

JsonArray& JsonArray::String(std::string_view value) {
    Separator();
    AppendJsonString(text_, value);
    return *this;
}

JsonArray& JsonArray::Object(const JsonObject& value) {
    Separator();
    text_ += value.Text();
    return *this;
}

}  // namespace app
