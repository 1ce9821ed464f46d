#include "office/receive/mail_message.h"

#include <cctype>
#include <optional>

namespace office {

namespace {

constexpr int kDeepestNesting = 8;

struct Header {
    std::string name;  // lower case
    std::string value;
};

std::string Lower(std::string_view text) {
    std::string lower;
    for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Splits an entity into its headers (folded lines joined) and its body.
std::vector<Header> SplitEntity(std::string_view entity, std::string_view& body) {
    std::vector<Header> headers;
    std::size_t at = 0;
    body = {};
    while (at < entity.size()) {
        std::size_t end = entity.find('\n', at);
        if (end == std::string_view::npos) end = entity.size();
        std::string_view line = entity.substr(at, end - at);
        if (line.ends_with('\r')) line.remove_suffix(1);
        at = end + 1;
        if (line.empty()) {
            body = at <= entity.size() ? entity.substr(at) : std::string_view();
            return headers;
        }
        if ((line.front() == ' ' || line.front() == '\t') && !headers.empty()) {
            headers.back().value += " ";
            headers.back().value += TrimBlanks(line);
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        headers.push_back({Lower(TrimBlanks(line.substr(0, colon))), std::string(TrimBlanks(line.substr(colon + 1)))});
    }
    return headers;
}

std::string HeaderValue(const std::vector<Header>& headers, std::string_view name) {
    for (const Header& h : headers) {
        if (h.name == name) return h.value;
    }
    return {};
}

// A parameter of a header value: name="value" or name=value, the name matched without case.
std::optional<std::string> Parameter(std::string_view value, std::string_view name) {
    const std::string lower = Lower(value);
    std::size_t at = 0;
    while ((at = lower.find(Lower(name), at)) != std::string::npos) {
        const bool starts = at == 0 || lower[at - 1] == ';' || std::isspace(static_cast<unsigned char>(lower[at - 1]));
        std::size_t after = at + name.size();
        while (after < lower.size() && lower[after] == ' ') ++after;
        if (!starts || after >= lower.size() || lower[after] != '=') {
            at += name.size();
            continue;
        }
        ++after;
        while (after < value.size() && value[after] == ' ') ++after;
        if (after < value.size() && value[after] == '"') {
            const std::size_t close = value.find('"', after + 1);
            return std::string(
                value.substr(after + 1, close == std::string_view::npos ? std::string_view::npos : close - after - 1));
        }
        std::size_t end = after;
        while (end < value.size() && value[end] != ';' && !std::isspace(static_cast<unsigned char>(value[end]))) ++end;
        return std::string(value.substr(after, end - after));
    }
    return std::nullopt;
}

std::string Decode(std::string_view body, const std::string& encoding) {
    const std::string e = Lower(TrimBlanks(encoding));
    if (e == "base64") return DecodeBase64(body);
    if (e == "quoted-printable") return DecodeQuotedPrintable(body);
    return std::string(body);
}

// The parts between the boundary lines of a multipart body.
std::vector<std::string_view> SplitParts(std::string_view body, const std::string& boundary) {
    std::vector<std::string_view> parts;
    const std::string mark = "--" + boundary;
    std::optional<std::size_t> partStart;
    std::size_t at = 0;
    while (at <= body.size()) {
        std::size_t end = body.find('\n', at);
        if (end == std::string_view::npos) end = body.size();
        std::string_view line = body.substr(at, end - at);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with(mark)) {
            if (partStart) {
                // The line break before the boundary line belongs to the boundary.
                std::size_t partEnd = at;
                if (partEnd > *partStart && body[partEnd - 1] == '\n') --partEnd;
                if (partEnd > *partStart && body[partEnd - 1] == '\r') --partEnd;
                parts.push_back(body.substr(*partStart, partEnd - *partStart));
            }
            if (TrimBlanks(line.substr(mark.size())) == "--") return parts;
            partStart = end + 1 <= body.size() ? end + 1 : body.size();
        }
        at = end + 1;
    }
    if (partStart && *partStart < body.size()) parts.push_back(body.substr(*partStart));  // never closed
    return parts;
}

// "Name <address>" or "address" -> "address".
std::string AddressOf(std::string_view from) {
    const std::size_t open = from.rfind('<');
    const std::size_t close = from.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        return std::string(TrimBlanks(from.substr(open + 1, close - open - 1)));
    }
    return std::string(TrimBlanks(from));
}

void ReadEntity(std::string_view entity, MailMessage& message, int depth) {
    std::string_view body;
    const std::vector<Header> headers = SplitEntity(entity, body);
    const std::string type = HeaderValue(headers, "content-type");
    const std::string lowerType = Lower(type);
    if (lowerType.starts_with("multipart/") && depth < kDeepestNesting) {
        if (const std::optional<std::string> boundary = Parameter(type, "boundary"); boundary && !boundary->empty()) {
            for (const std::string_view part : SplitParts(body, *boundary)) ReadEntity(part, message, depth + 1);
            return;
        }
    }
    const std::string disposition = HeaderValue(headers, "content-disposition");
    std::optional<std::string> name = Parameter(disposition, "filename");
    if (!name) name = Parameter(type, "name");
    const std::string bytes = Decode(body, HeaderValue(headers, "content-transfer-encoding"));
    if (name || Lower(disposition).starts_with("attachment")) {
        message.attachments.push_back({name.value_or("attachment"), bytes});
    } else if (message.body.empty() && (lowerType.empty() || lowerType.starts_with("text/"))) {
        message.body = bytes;
    }
}

}  // namespace

std::string DecodeBase64(std::string_view text) {
    std::string bytes;
    unsigned int bits = 0;
    int count = 0;
    for (const char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            value = c - '0' + 52;
        } else if (c == '+') {
            value = 62;
        } else if (c == '/') {
            value = 63;
        } else if (c == '=') {
            break;
        } else {
            continue;
        }
        bits = (bits << 6) | static_cast<unsigned int>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

std::string DecodeQuotedPrintable(std::string_view text) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '=') {
            bytes += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\n') {  // soft line break
            i += 1;
        } else if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2;
        } else if (i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            bytes += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            bytes += c;  // a lone "=" is kept as it is
        }
    }
    return bytes;
}

MailMessage ParseMailMessage(std::string_view text) {
    MailMessage message;
    std::string_view body;
    const std::vector<Header> headers = SplitEntity(text, body);
    message.from = AddressOf(HeaderValue(headers, "from"));
    message.subject = HeaderValue(headers, "subject");
    ReadEntity(text, message, 0);
    return message;
}

}  // namespace office
