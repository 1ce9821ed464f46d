#pragma once

// Runs aei-tool in-process, as a test sees it from the outside: arguments in, exit status and both
// output streams back.

#include <sstream>
#include <string>
#include <vector>

#include "app/tool/tool.h"

namespace testsupport {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline ToolRun RunTool(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    ToolRun run;
    run.status = tool::RunTool(std::move(args), in, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace testsupport
