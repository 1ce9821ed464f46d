/*
 * Builds indented JSON in one string, with a stack of open levels that decides commas, line breaks
 * and depth. Every value first passes BeforeValue, which either completes a key's line or starts a
 * new element. Nothing checks the nesting: Key and Close need an open level.
 */
#include "app/tool/dump_json.h"

#include "app/common/json_text.h"

namespace tool {

using app::AppendJsonString;

void JsonWriter::Indent() { out_.append(levels_.size() * 2, ' '); }

// After a key nothing is added, since Key has already placed comma and indent.
void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (!level.empty) out_ += ',';
    out_ += '\n';
    level.empty = false;
    Indent();
}

void JsonWriter::Key(std::string_view key) {
    Level& level = levels_.back();
    if (!level.empty) out_ += ',';
    out_ += '\n';
    level.empty = false;
    Indent();
    AppendJsonString(out_, key);
    out_ += ": ";
    afterKey_ = true;
}

void JsonWriter::BeginObject() {
    BeforeValue();
    out_ += '{';
    levels_.push_back(Level{false, true});
}

// The level is popped before indenting, so the bracket lines up with its opener; an empty level
// closes on the same line.
void JsonWriter::Close(char bracket) {
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty) {
        out_ += '\n';
        Indent();
    }
    out_ += bracket;
}

void JsonWriter::EndObject() { Close('}'); }

void JsonWriter::BeginArray() {
    BeforeValue();
    out_ += '[';
    levels_.push_back(Level{true, true});
}

void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Number(std::int64_t value) {
    BeforeValue();
    out_ += std::to_string(value);
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    AppendJsonString(out_, text);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
}

void JsonWriter::Numbers(std::span<const std::int64_t> values) {
    BeforeValue();
    out_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out_ += ", ";
        out_ += std::to_string(values[i]);
    }
    out_ += ']';
}

// levels_ is kept, so text can be taken in parts while levels are open; clear() makes the
// moved-from string definitely empty for the next part.
std::string JsonWriter::Take() {
    std::string text = std::move(out_);
    out_.clear();
    if (levels_.empty()) text += '\n';
    return text;
}

std::string HexOf(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        // High half first: 0x3f gives "3f".
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

}  // namespace tool
