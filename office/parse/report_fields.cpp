#include "office/parse/report_fields.h"

#include <cctype>

#include "office/parse/parsed_report.h"
#include "platform/clock.h"

namespace office {

std::vector<std::string_view> SplitLines(std::string_view text, bool* lastEnded) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) {
            if (lastEnded) *lastEnded = false;
            return lines;
        }
        start = end + 1;
    }
    if (lastEnded) *lastEnded = true;
    return lines;
}

std::optional<std::vector<std::string>> SplitQuotedFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && line[at] == ' ') ++at;
        std::string field;
        if (at < line.size() && line[at] == '"') {
            const std::size_t close = line.find('"', at + 1);
            if (close == std::string_view::npos) return std::nullopt;
            field = std::string(line.substr(at + 1, close - at - 1));
            at = close + 1;
            while (at < line.size() && line[at] == ' ') ++at;
            if (at < line.size() && line[at] != ',') return std::nullopt;
        } else {
            const std::size_t comma = line.find(',', at);
            field = std::string(
                Trim(line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at)));
            at = comma == std::string_view::npos ? line.size() : comma;
        }
        fields.push_back(std::move(field));
        if (at >= line.size()) break;
        ++at;  // the comma
    }
    return fields;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string Columns(std::string_view record, std::size_t offset, std::size_t width) {
    if (offset >= record.size()) return {};
    return std::string(Trim(record.substr(offset, width)));
}

std::optional<long long> DigitsValue(std::string_view text) {
    text = Trim(text);
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<std::int64_t> CalendarSeconds(int year, int month, int day, int hour, int minute, int second) {
    const platform::LocalTime time{year, month, day, hour, minute, second, 0, 0};
    if (!platform::IsCalendarTime(time)) return std::nullopt;
    return platform::SecondsSince1970(time);
}

std::optional<std::int64_t> ParseReportDateTime(std::string_view text) {
    text = Trim(text);
    // MM/DD/YYYY HH:MM[:SS]
    if (text.size() != 16 && text.size() != 19) return std::nullopt;
    if (text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':') return std::nullopt;
    if (text.size() == 19 && text[16] != ':') return std::nullopt;
    const auto month = DigitsValue(text.substr(0, 2));
    const auto day = DigitsValue(text.substr(3, 2));
    const auto year = DigitsValue(text.substr(6, 4));
    const auto hour = DigitsValue(text.substr(11, 2));
    const auto minute = DigitsValue(text.substr(14, 2));
    const auto second = text.size() == 19 ? DigitsValue(text.substr(17, 2)) : std::optional<long long>(0);
    if (!month || !day || !year || !hour || !minute || !second) return std::nullopt;
    return CalendarSeconds(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day),
                           static_cast<int>(*hour), static_cast<int>(*minute), static_cast<int>(*second));
}

std::string DirectionWord(std::string_view text) {
    std::string upper;
    for (const char c : Trim(text)) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "N" || upper == "NORTH") return "North";
    if (upper == "S" || upper == "SOUTH") return "South";
    if (upper == "W" || upper == "WEST") return "West";
    if (upper == "E" || upper == "EAST") return "East";
    return {};
}

std::string CarKey(std::string_view initial, std::string_view number) {
    std::string key;
    for (const char c : initial) {
        if (c != ' ') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    number = Trim(number);
    while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
    for (const char c : number) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

std::string CarKeyOfQuery(std::string_view text) {
    text = Trim(text);
    std::size_t letters = 0;
    while (letters < text.size() && std::isalpha(static_cast<unsigned char>(text[letters]))) ++letters;
    std::string_view number = Trim(text.substr(letters));
    return CarKey(text.substr(0, letters), number);
}

}  // namespace office
