#include "app/reader/script_tokenizer.h"

namespace app {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

platform::Status TokenizeScriptLine(std::string_view line, std::vector<ScriptToken>& tokens) {
    tokens.clear();
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t pos = 0;
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos < line.size() && line[pos] == '#') return platform::Status::Ok();

    while (pos < line.size()) {
        if (IsBlank(line[pos])) {
            ++pos;
            continue;
        }
        ScriptToken token;
        if (line[pos] == '"') {
            token.quoted = true;
            ++pos;
            bool closed = false;
            while (pos < line.size()) {
                const char c = line[pos];
                if (c == '\\' && pos + 1 < line.size() && (line[pos + 1] == '"' || line[pos + 1] == '\\')) {
                    token.text += line[pos + 1];
                    pos += 2;
                } else if (c == '"') {
                    closed = true;
                    ++pos;
                    break;
                } else {
                    token.text += c;
                    ++pos;
                }
            }
            if (!closed) {
                tokens.clear();
                return platform::Status::InvalidArgument("a quoted text is not closed");
            }
            if (pos < line.size() && !IsBlank(line[pos])) {
                tokens.clear();
                return platform::Status::InvalidArgument("a closing quote must be followed by a blank");
            }
        } else {
            while (pos < line.size() && !IsBlank(line[pos])) {
                if (line[pos] == '"') {
                    tokens.clear();
                    return platform::Status::InvalidArgument("a quote inside a word (put the whole text in quotes)");
                }
                token.text += line[pos++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return platform::Status::Ok();
}

std::string FillValue(const std::vector<ScriptToken>& words) {
    std::string value;
    // Words 0 and 1 are the command and the label; with a and b after them the value is a, a line
    // feed and b.
    for (std::size_t i = 2; i < words.size(); ++i) {
        if (i > 2) value += '\n';
        value += words[i].text;
    }
    return value;
}

}  // namespace app
