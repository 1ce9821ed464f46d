/*
 * Builds objects and arrays as growing text, with keys and string values escaped by
 * tool::AppendJsonString. Key and Separator write what must stand before a value, so each adder
 * calls one of them first. The closing bracket comes only from Text(), which lets a builder be
 * read and then extended.
 */
#include "app/reader/json_text.h"

#include "app/tool/json_writer.h"

namespace app {

void JsonObject::Key(std::string_view key) {
    // Number("a", 1) and then Bool("b", true) give {"a":1,"b":true}: only the second call finds
    // empty_ false.
    if (!empty_) text_ += ',';
    empty_ = false;
    tool::AppendJsonString(text_, key);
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
    tool::AppendJsonString(text_, value);
    return *this;
}

JsonObject& JsonObject::Null(std::string_view key) {
    Key(key);
    text_ += "null";
    return *this;
}

JsonObject& JsonObject::Object(std::string_view key, const JsonObject& value) {
    Key(key);
    // Copies the finished text, so the nested object need not outlive this call.
    text_ += value.Text();
    return *this;
}

JsonObject& JsonObject::Array(std::string_view key, const JsonArray& value) {
    Key(key);
    text_ += value.Text();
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
    tool::AppendJsonString(text_, value);
    return *this;
}

JsonArray& JsonArray::Object(const JsonObject& value) {
    Separator();
    text_ += value.Text();
    return *this;
}

}  // namespace app
