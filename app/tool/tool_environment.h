#pragma once

#include "core/logs/diagnostics.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/queued_answer_shell.h"
#include "tags/tag_format.h"

namespace tool {

// What the tag code needs around it in a command-line run: the diagnostics (a Data Trap goes to the
// maintenance log of the default data folder when that folder exists; the tool never creates it and shows
// no boxes) and the format table of one customer code.
struct ToolEnvironment {
    explicit ToolEnvironment(int customerCode);

    platform::DataFolder folder;
    platform::RealClock clock;
    platform::QueuedAnswerShell shell;
    core::Diagnostics diagnostics;
    tags::TagFormatTable formats;
};

// Customer codes are the options record's small numbers.
inline constexpr int kMaxCustomerCode = 9999;

}  // namespace tool
