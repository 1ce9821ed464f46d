#include "office/parse/report_file_name.h"

#include <cctype>

namespace office {

namespace {

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

std::string TrackOfT94FileName(std::string_view name) {
    constexpr std::string_view kPrefix = "KVT T94 ";
    if (!name.starts_with(kPrefix) || !name.ends_with(".txt")) return {};
    std::string_view rest = name.substr(kPrefix.size(), name.size() - kPrefix.size() - 4);
    // " MMDDYY HHMMSS" at the end: a stamped name.
    if (rest.size() > 14 && rest[rest.size() - 14] == ' ' && rest[rest.size() - 7] == ' ' &&
        AllDigits(rest.substr(rest.size() - 13, 6)) && AllDigits(rest.substr(rest.size() - 6))) {
        rest.remove_suffix(14);
    }
    if (rest.size() < 6 || rest[rest.size() - 5] != ' ' || !AllDigits(rest.substr(rest.size() - 4))) return {};
    return std::string(rest.substr(0, rest.size() - 5));
}

}  // namespace office
