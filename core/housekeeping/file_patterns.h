#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// File name patterns as the program's folder scans use them ("KVT T*.txt", "oem*.txt"): "*" stands for any
// run of characters, none included; every other character stands for itself. Letters match without regard
// to case, because the names were chosen for a file system that ignores case: the pattern "BTTAG *.txt"
// must find the "BTTag 0001.txt" the program writes. Only ASCII letters are folded.
[[nodiscard]] bool MatchesFilePattern(std::string_view pattern, std::string_view name);

// The names (without folder) of the files in the folder that match the pattern, sorted. Folders are never
// listed; a link is listed as itself. Empty when the folder is missing or cannot be read.
[[nodiscard]] std::vector<std::string> ListMatchingFiles(const std::filesystem::path& folder, std::string_view pattern);

}  // namespace core
