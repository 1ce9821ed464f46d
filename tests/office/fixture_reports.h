#pragma once

#include <string>

#include "platform/files.h"

namespace officetest {

// A report file the handheld's own writers made (tests/fixtures/reports).
inline std::string FixtureReport(const std::string& name) {
    return platform::ReadWholeFile(std::string(AEI_SOURCE_DIR) + "/tests/fixtures/reports/" + name).value_or("");
}

}  // namespace officetest
