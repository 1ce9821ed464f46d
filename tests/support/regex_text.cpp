/*
 * Runs each match, search or replacement on a compiled expression taken from one process-wide
 * cache, whose lock is held only for the lookup. Captured groups are copied out as strings.
 */
#include "tests/support/regex_text.h"

#include <map>
#include <memory>
#include <mutex>
#include <regex>

namespace testsupport {
namespace {

// The reference stays valid after the lock goes, since entries are never erased or replaced.
const std::regex& Compiled(const std::string& pattern) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const std::regex>> compiled;
    const std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<const std::regex>& entry = compiled[pattern];
    if (!entry) entry = std::make_unique<const std::regex>(pattern);
    return *entry;
}

// A group that took no part becomes an empty string, so indexes follow the pattern: (a)|(b) on "b"
// gives "b", "", "b".
void Keep(const std::smatch& match, std::vector<std::string>* groups) {
    if (groups == nullptr) return;
    groups->clear();
    for (const auto& group : match) groups->push_back(group.str());
}

}  // namespace

bool RegexMatch(const std::string& text, const std::string& pattern, std::vector<std::string>* groups) {
    std::smatch match;
    // Without a match the caller's groups keep their old contents.
    if (!std::regex_match(text, match, Compiled(pattern))) return false;
    Keep(match, groups);
    return true;
}

bool RegexSearch(const std::string& text, const std::string& pattern, std::vector<std::string>* groups) {
    std::smatch match;
    if (!std::regex_search(text, match, Compiled(pattern))) return false;
    Keep(match, groups);
    return true;
}

std::string RegexReplaceFirst(const std::string& text, const std::string& pattern, const std::string& with) {
    return std::regex_replace(text, Compiled(pattern), with, std::regex_constants::format_first_only);
}

}  // namespace testsupport
