#include "office/web/html.h"

#include "platform/clock.h"

namespace office {

std::string Html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string UrlParameter(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-' ||
            c == '_' || c == '.') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string DisplayText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') continue;
        if (c == '\n' || c == '\t') {
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            out += '.';
        } else if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::string TimeText(std::optional<std::int64_t> seconds) {
    if (!seconds) return "-";
    const platform::LocalTime t = platform::LocalTimeFromSeconds(*seconds);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::string PageFrame(std::string_view title, const std::string& content) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + Html(title) +
        " - yard office</title>\n<style>\n"
        "body{font-family:sans-serif;margin:1em 2em;color:#222}\n"
        "nav a{margin-right:1.5em}\n"
        "table{border-collapse:collapse;margin:.5em 0 1.5em}\n"
        "td,th{border:1px solid #bbb;padding:.2em .6em;text-align:left}\n"
        "th{background:#eee}\n"
        ".unparsed{color:#a00}\n.late{color:#a60}\n"
        "pre{background:#f6f6f6;padding:.5em;overflow:auto}\n"
        "svg text{font-family:monospace}\n"
        "</style></head>\n<body>\n<nav><a href=\"/\">Yards and tracks</a><a href=\"/cars\">Car search</a>"
        "<a href=\"/handhelds\">Handhelds</a><a href=\"/reports\">Reports</a></nav>\n<h1>" +
        Html(title) + "</h1>\n";
    page += content;
    page += "</body></html>\n";
    return page;
}

}  // namespace office
