#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devices {

// What a vehicle reader's "#Model" reply says about the reader.
struct ModelReply {
    // The firmware version: the characters after " Ver" and one separator, up to the next blank within
    // nine characters; none when there is no " Ver" or no such blank.
    std::optional<std::string> version;
    // The nine characters after " Ver" and its separator run past the end of the line: the version is an
    // empty field, and the caller logs the line.
    bool versionCutShort = false;
    // Major x 100 + minor, when the version holds a ".": the number before it and at most two
    // characters after it.
    std::optional<int> versionNumber;
    // The text from "SN" of " SN" to the end of the line (its line end included).
    std::optional<std::string> serial;
};

// Takes a "#Model" reply apart. Reads nothing outside the line, whatever its length.
ModelReply ParseModelReply(std::string_view line);

}  // namespace devices
