#pragma once

#include <string>
#include <system_error>

namespace comm {

// How a file is renamed: ::rename by default; 0 or the errno.
using RenameFunction = int (*)(const char* from, const char* to);

// Moves the file to `to`, replacing whatever is there. Within one file system this is a rename, which
// replaces a link at `to` rather than writing through it. Across file systems the file is copied into a
// new file created at `to` (an old file or a link there is removed first and never written through, so a
// link another user plants in a shared folder cannot aim the copy at one of the clerk's files), then the
// original is removed. An empty error code when the file was moved.
std::error_code MoveFileAside(const std::string& from, const std::string& to, RenameFunction rename = nullptr);

}  // namespace comm
