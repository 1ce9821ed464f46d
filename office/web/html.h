#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Pieces of the office's pages.
namespace office {

// The text with &, <, >, " and ' written as entities: safe inside an element and inside a quoted attribute.
// Every text that comes from a report, a file name or a handheld goes through it.
std::string Html(std::string_view text);
// The text as a query parameter value (percent-encoded, UTF-8 bytes as they are).
std::string UrlParameter(std::string_view text);
// A report's 8-bit text for a page: UTF-8, line ends as LF, other control characters as "."; the download
// of the original file stays exact.
std::string DisplayText(std::string_view bytes);
// "2025-03-21 09:05:03" of local seconds since 1970; "-" for none.
std::string TimeText(std::optional<std::int64_t> seconds);

// The page around the content: title, the small style sheet and the menu of the four pages.
std::string PageFrame(std::string_view title, const std::string& content);

}  // namespace office
