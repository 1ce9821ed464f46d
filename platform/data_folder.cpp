/*
 * Finds the program's data folder from the environment, creates it and joins file names to it.
 */
#include "platform/data_folder.h"

#include <cstdlib>
#include <system_error>

namespace platform {

DataFolder::DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path DataFolder::DefaultRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset.
    if (xdg && *xdg) return std::filesystem::path(xdg) / "portable-aei-reader";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "portable-aei-reader";
}

std::string DataFolder::PathOf(std::string_view name) const { return (root_ / std::string(name)).string(); }

bool DataFolder::Create() const {
    std::error_code ec;
    std::filesystem::create_directories(root_, ec);
    // create_directories also returns false for a folder that already exists, so the folder itself
    // is tested.
    return std::filesystem::is_directory(root_, ec);
}

}  // namespace platform
