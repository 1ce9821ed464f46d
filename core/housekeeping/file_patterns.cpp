#include "core/housekeeping/file_patterns.h"

#include <fnmatch.h>

#include <algorithm>
#include <system_error>

namespace core {

namespace {

// The ASCII letters in lower case; every other byte as it is (a name's other bytes are not letters to the
// program, whatever the locale says).
std::string AsciiLowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace

bool MatchesFilePattern(std::string_view pattern, std::string_view name) {
    // fnmatch's own "?", "[" and "\\" stand for themselves here: each is escaped. The case is folded
    // beforehand, so that only ASCII letters are (FNM_CASEFOLD would follow the locale).
    if (pattern.find('\0') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    std::string escaped;
    for (const char c : AsciiLowerCase(pattern)) {
        if (c == '?' || c == '[' || c == ']' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return ::fnmatch(escaped.c_str(), AsciiLowerCase(name).c_str(), 0) == 0;
}

std::vector<std::string> ListMatchingFiles(const std::filesystem::path& folder, std::string_view pattern) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return names;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        // The entry's own type: a link to a folder is a link, and only a real folder is left out.
        const std::filesystem::file_status status = it->symlink_status(ec);
        if (ec || std::filesystem::is_directory(status)) continue;
        std::string name = it->path().filename().string();
        if (MatchesFilePattern(pattern, name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace core
