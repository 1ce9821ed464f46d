#pragma once

#include "platform/data_folder.h"
#include "platform/status.h"

namespace core {

// Whether the data folder takes writes as a save makes them: a probe file is written, flushed to disk and
// renamed, then removed. IoError, with the text to tell the clerk, when it does not (a read-only folder or
// card, a full card).
platform::Status ProbeDataFolderWrites(const platform::DataFolder& folder);

// What the clerk is told, once in a run, when a save fails: nothing is being saved.
inline constexpr const char* kNothingSavedText =
    "The data files could not be saved: the data folder cannot be written (the card may be full or "
    "read-only). Nothing is being saved; what is read from now on is lost when the program ends.";
inline constexpr const char* kDataFilesCaption = "Data Files";

}  // namespace core
