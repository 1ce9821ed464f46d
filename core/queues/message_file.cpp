#include "core/queues/message_file.h"

#include <unistd.h>

#include <filesystem>

namespace core {

bool IsPlainMessageFileName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

std::optional<std::string> MessageFilePath(const platform::DataFolder& folder, std::string_view name) {
    if (!IsPlainMessageFileName(name)) return std::nullopt;
    return folder.PathOf(name);
}

bool DeleteStoredMessageFile(std::string_view storedName) {
    if (storedName.empty()) return false;
    const std::string path(storedName);
    if (!std::filesystem::path(path).is_absolute()) return false;
    // unlink() refuses folders; a file that cannot be deleted is skipped without a message.
    return ::unlink(path.c_str()) == 0;
}

}  // namespace core
