#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace comm {

using ReadOnlyFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A regular file opened for reading in binary; empty when it cannot be opened or is not a regular file.
// A FIFO or a device under a queued file's name is refused without waiting on it, so it cannot hold the
// e-mail worker before its watchdog runs.
ReadOnlyFile OpenRegularFileForReading(const std::string& path);

}  // namespace comm
