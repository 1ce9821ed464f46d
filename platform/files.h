#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class AppendResult {
    Written,
    NotRegular,  // the path names a symbolic link, a folder, a FIFO, a device or a socket: left alone
    OpenFailed,
    WriteFailed,
};

// Appends the bytes to a regular file with a single write on a descriptor opened for appending (created
// when missing), so that a whole line lands at once. Never writes through a symbolic link and never opens
// anything but a regular file for writing (nor waits for a FIFO's reader), so that nothing outside the
// file's folder is ever written through its name.
[[nodiscard]] AppendResult AppendToRegularFile(const std::string& path, std::string_view bytes, mode_t mode = 0644);
// AppendToRegularFile, true when the bytes were written.
[[nodiscard]] bool AppendToFile(const std::string& path, std::string_view bytes, mode_t mode = 0644);

// Replaces the file with the bytes so that a reader always finds either the old or the new complete file:
// the bytes go to a temporary file in the same folder, are flushed to disk, and the temporary file is
// renamed over the old one. The file gets the given permissions. Returns false on any failure, in which
// case the old file is untouched.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode = 0644);

// Writes the bytes into whatever the path names as it stands (a FIFO, waiting for its reader; a device; a
// file through a link), never putting a new file in its place and never creating one. A regular file that
// is written this way is cut to the bytes. False with errno set when it cannot be opened or written.
[[nodiscard]] bool WriteThrough(const std::string& path, std::string_view bytes);

enum class FileReadStatus {
    Read,
    Missing,     // nothing at the path (a dangling link included)
    Unreadable,  // something is there but could not be opened or read: `error` says why
    NotRegular,  // a folder, a FIFO, a device or a socket: not opened for reading, or not read
    TooLarge,    // a regular file longer than the most the caller reads: `bytes` holds its beginning
};

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Missing;
    int error = 0;           // the errno of an Unreadable file
    std::string bytes;       // Read: the whole file; TooLarge: its first maxBytes bytes
    std::uint64_t size = 0;  // the file's size when it was opened (Read, TooLarge)

    // Why the file could not be read, for a log line ("Permission denied"); empty unless Unreadable.
    std::string Cause() const;
    // What the file is, for a log line, when it could not be read as a regular one: "NAME: not a regular
    // file (a folder, a FIFO or a device)" for NotRegular, "Could not read NAME (Cause())" for Unreadable;
    // empty otherwise.
    std::string Problem(std::string_view name) const;
};

// Reads a regular file (following symbolic links) without ever blocking on it: a FIFO or a device is
// refused without reading from it, and never more than maxBytes + 1 bytes are read, so a link to
// /dev/zero or an endless file costs no more memory than the largest file the caller accepts.
// room: the bytes are read into a buffer of at least that capacity (for an image that is to grow in place).
FileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::size_t room = 0);

// The whole content of a regular file, or nothing when it is missing, unreadable or not a regular file.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace platform
