#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The folder that holds every data file, log and report of the program (in place of the handheld's
// program folder). Every file name the program uses is joined to it.
class DataFolder {
  public:
    explicit DataFolder(std::filesystem::path root);

    // $XDG_DATA_HOME/portable-aei-reader, or ~/.local/share/portable-aei-reader.
    static std::filesystem::path DefaultRoot();

    const std::filesystem::path& Root() const { return root_; }
    // The path of a file of the folder. The name is a plain file name chosen by the program.
    std::string PathOf(std::string_view name) const;
    // Creates the folder (and its parents) when missing. Returns false when it cannot be created.
    bool Create() const;

  private:
    std::filesystem::path root_;
};

}  // namespace platform
