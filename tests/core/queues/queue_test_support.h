#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "core/logs/diagnostics.h"
#include "core/records/output_message.h"
#include "core/records/record_layout.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "tests/support/regex_text.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"

namespace queuetest {

// One Data Trap line of the maintenance log.
struct Trap {
    std::string text;
    int index1;
    int index2;
    std::string trace;
};

// A temp data folder, a fake clock at 2025-03-21 09:05:03, a scripted shell and the real logs.
struct QueueWorld {
    testsupport::TempFolder dir;
    platform::DataFolder folder{dir.Path()};
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    core::Diagnostics diagnostics{folder, clock, shell};

    std::uint32_t Now() const { return platform::LocalStamp32(clock); }

    // The Data Traps written so far, oldest first.
    std::vector<Trap> Traps() const {
        std::vector<Trap> traps;
        std::istringstream log(dir.Read("maint log.txt"));
        for (std::string text; std::getline(log, text);) {
            if (!text.empty() && text.back() == '\r') text.pop_back();
            std::vector<std::string> m;
            if (testsupport::RegexSearch(text, R"re(Data Trap: "(.*)" index 1 = "(-?\d+)" index 2 = "(-?\d+)" -(.*))re",
                                         &m)) {
                traps.push_back({m[1], std::stoi(m[2]), std::stoi(m[3]), m[4]});
            }
        }
        return traps;
    }
};

// A message of a type with both file names set and a creation time.
inline core::OutputMessage Message(int type, std::uint32_t creationTime, const char* file = "KVT T1.txt") {
    core::OutputMessage message = core::EmptyOutputMessage();
    message.messageType = type;
    message.creationTime = creationTime;
    core::SetText(message.fileToSend, file);
    core::SetText(message.sourceFileName, file);
    return message;
}

}  // namespace queuetest
