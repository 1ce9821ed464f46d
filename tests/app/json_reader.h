/*
 * Parses a JSON text into a tree of Value objects that tests can look through. Parse builds a
 * Reader, whose ReadAll reads one value and then requires the end of the text. ReadValue picks the
 * kind from the next character and calls itself for array items and object members. All the
 * reading methods share one position that only moves forward, and a false result from any part
 * ends the whole parse with no value.
 */
#pragma once

// A strict reader for the JSON the tool prints, so tests check its output as JSON rather than as text.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jsontest {

// The type tells which of the other members is filled; those that do not belong to it keep their
// defaults.
struct Value {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    std::int64_t number = 0;
    std::string text;  // \u00XX escapes become the byte XX
    std::vector<Value> items;
    std::map<std::string, Value> members;
    std::vector<std::string> order;  // member names as they came

    bool Has(const std::string& key) const { return members.count(key) != 0; }
    // Throws std::out_of_range for a name that is absent, so test with Has first when a member is
    // optional.
    const Value& operator[](const std::string& key) const { return members.at(key); }
    bool IsNull() const { return type == Type::Null; }
};

// Holds only a view, so the text must outlive the reader. The position is never reset: use one
// reader for one ReadAll.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The value of the whole text, or nothing when it is not exactly one JSON value.
    std::optional<Value> ReadAll() {
        Value value;
        if (!ReadValue(value)) return std::nullopt;
        SkipSpace();
        // Anything but white space after the value fails the parse, such as the second number in
        // "1 2".
        if (at_ != text_.size()) return std::nullopt;
        return value;
    }

  private:
    void SkipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    // White space is skipped even when the character does not match; the character itself is
    // consumed only on a match.
    bool Take(char c) {
        SkipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Does not look at what follows the word: in "truex" the "x" stays unread and makes the
    // caller's next check fail.
    bool Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // Appends to the text it is given, so callers pass an empty one. A missing closing quote, an
    // unknown escape or a raw control character gives false.
    bool ReadString(std::string& out) {
        if (!Take('"')) return false;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;  // raw control characters are not JSON
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char e = text_[at_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    if (at_ + 4 > text_.size()) return false;
                    int code = 0;
                    for (int k = 0; k < 4; ++k) {
                        const int h = Hex(text_[at_++]);
                        if (h < 0) return false;
                        code = code * 16 + h;
                    }
                    if (code > 0xFF) return false;  // the tool only writes bytes this way
                    out += static_cast<char>(code);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }
    // Expects a fresh Value, since digits, items and members are added to what is there. After
    // false it may be partly filled.
    bool ReadValue(Value& value) {
        SkipSpace();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        if (c == '"') {
            value.type = Value::Type::String;
            return ReadString(value.text);
        }
        if (c == '{') {
            ++at_;
            value.type = Value::Type::Object;
            // The empty object is handled before the loop, which demands a name each time round; a
            // comma before the closing brace therefore fails.
            if (Take('}')) return true;
            do {
                std::string key;
                if (!ReadString(key) || !Take(':')) return false;
                Value member;
                if (!ReadValue(member)) return false;
                // A repeated name is refused, as the map could hold only one of the two values.
                if (value.members.count(key)) return false;
                value.order.push_back(key);
                value.members.emplace(key, std::move(member));
            } while (Take(','));
            return Take('}');
        }
        if (c == '[') {
            ++at_;
            value.type = Value::Type::Array;
            // As with objects, "[]" is taken here, and "[1,]" fails because no value can start
            // with the closing bracket.
            if (Take(']')) return true;
            do {
                Value item;
                if (!ReadValue(item)) return false;
                value.items.push_back(std::move(item));
            } while (Take(','));
            return Take(']');
        }
        if (Word("true")) {
            value.type = Value::Type::Bool;
            value.boolean = true;
            return true;
        }
        if (Word("false")) {
            value.type = Value::Type::Bool;
            return true;
        }
        // Nothing to set: a fresh Value is already Null.
        if (Word("null")) return true;
        bool negative = false;
        if (c == '-') {
            negative = true;
            ++at_;
        }
        const std::size_t start = at_;
        // Only whole numbers are read. In "1.5" the reading stops at the point, and the rest makes
        // the caller fail.
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            value.number = value.number * 10 + (text_[at_] - '0');
            ++at_;
        }
        // No digit was found: this refuses a lone "-" and also any character that starts no JSON
        // value.
        if (at_ == start) return false;
        if (negative) value.number = -value.number;
        value.type = Value::Type::Number;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

inline std::optional<Value> Parse(std::string_view text) { return Reader(text).ReadAll(); }

// Gives one entry per item in order; an item that is not a string gives an empty text, and a value
// that is no array gives an empty list.
inline std::vector<std::string> Texts(const Value& array) {
    std::vector<std::string> texts;
    for (const Value& item : array.items) texts.push_back(item.text);
    return texts;
}

}  // namespace jsontest
