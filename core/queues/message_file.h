#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/data_folder.h"

namespace core {

// True for a plain file name that stays inside the folder it is joined to: not empty, no "/" and no "..".
// Queue entries carry names that a producer, a setup file or another program's transmit file put there.
bool IsPlainMessageFileName(std::string_view name);

// The data-folder path of a file name taken from a queue entry (the senders open their files so). Nothing
// for a name that is not plain: the caller treats it as a missing file.
std::optional<std::string> MessageFilePath(const platform::DataFolder& folder, std::string_view name);

// Deletes the file a queue entry names, the name taken exactly as stored: an absolute path (an OEM
// transmit file) is deleted; a bare name is deliberately not resolved anywhere — not against the data
// folder, where it may name a file still needed (the tag data log), nor against the working directory,
// where it may name an unrelated file — so it deletes nothing and the housekeeping removes the report
// later. Only regular files and links are removed, never a folder. Returns true when a file was deleted.
bool DeleteStoredMessageFile(std::string_view storedName);

}  // namespace core
