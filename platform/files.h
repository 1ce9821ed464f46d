#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Appends the bytes to the file with a single write on a descriptor opened for appending (created when
// missing), so that a whole line lands at once. Returns false when the file cannot be opened or written.
[[nodiscard]] bool AppendToFile(const std::string& path, std::string_view bytes, mode_t mode = 0644);

// Replaces the file with the bytes so that a reader always finds either the old or the new complete file:
// the bytes go to a temporary file in the same folder, are flushed to disk, and the temporary file is
// renamed over the old one. The file gets the given permissions. Returns false on any failure, in which
// case the old file is untouched.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode = 0644);

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace platform
