#include "core/housekeeping/file_patterns.h"

#include <algorithm>
#include <system_error>

namespace core {

namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool MatchesFilePattern(std::string_view pattern, std::string_view name) {
    // Greedy match with one backtrack point: the last "*" seen may take more characters when the rest of
    // the pattern fails. Linear in practice and never recursive, whatever the names hold.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starName = n;
        } else if (p < pattern.size() && FoldCase(pattern[p]) == FoldCase(name[n])) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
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
