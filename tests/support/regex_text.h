#pragma once

// Regular expressions for the tests, compiled once in the testing library: std::regex's templates take
// seconds to compile in every test file that includes <regex>. The patterns are ECMAScript, as std::regex's.
// Each pattern is built once and kept; the functions may be called from any thread.

#include <string>
#include <vector>

namespace testsupport {

// True when the pattern matches the whole text; the groups (group 0 the whole match) when asked for.
bool RegexMatch(const std::string& text, const std::string& pattern, std::vector<std::string>* groups = nullptr);
// True when the pattern matches somewhere in the text; the first match's groups when asked for.
bool RegexSearch(const std::string& text, const std::string& pattern, std::vector<std::string>* groups = nullptr);
// The text with the first match of the pattern replaced (the replacement's $n are the groups).
std::string RegexReplaceFirst(const std::string& text, const std::string& pattern, const std::string& with);

}  // namespace testsupport
