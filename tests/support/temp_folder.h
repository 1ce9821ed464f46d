#pragma once

#include <filesystem>
#include <string>

#include "platform/files.h"

namespace testsupport {

// A fresh folder under the system's temp folder, removed with the object.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "aei-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // The file's content, or "" when missing.
    std::string Read(const std::string& name) const { return platform::ReadWholeFile(File(name)).value_or(""); }

  private:
    std::filesystem::path path_;
};

}  // namespace testsupport
