#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/journal_reader.h"
#include "platform/data_folder.h"
#include "platform/files.h"

namespace core {

// A data file as the journal leaves it.
struct JournaledRead {
    platform::FileReadResult file;  // the status is the data file's own (Read also for a file the journal made)
    int changesApplied = 0;
    std::string problem;  // why the journal's changes were not (all) applied; empty otherwise
};

// The data files of a folder as the program would load them, for readers that never write into the folder
// (aei-tool, a copy of a device's folder): the journal is read once when the view is made, and nothing is
// ever cut, set aside or replaced. A journal that cannot be read, or is not one, leaves the files as they
// are, with a line in Problems(). Any thread once made; the folder must outlive the view.
class JournaledFolderView {
  public:
    explicit JournaledFolderView(const platform::DataFolder& folder);

    // At most `largest` bytes of the file. A file longer than that, or not a regular file, is given as the
    // disk has it, without the journal's changes (they apply only to the whole file they were made to).
    JournaledRead Read(std::string_view name, std::size_t largest) const;

    // Lines about the journal itself (a damaged tail, a journal that cannot be read).
    const std::vector<std::string>& Problems() const { return problems_; }
    // The folder holds a journal that could not be taken in at all (unreadable, not a regular file, not a
    // journal of this program): the files may be older than the device's state. Problems() says why.
    bool Unusable() const { return unusable_; }
    const JournalContent& Content() const { return content_; }

  private:
    const platform::DataFolder& folder_;
    JournalContent content_;
    std::vector<std::string> problems_;
    bool unusable_ = false;
};

}  // namespace core
