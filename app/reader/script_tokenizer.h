#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace app {

// One word of a script line. `quoted` tells a text given in double quotes from a bare word, so that a
// quoted tag text is never mistaken for a "hex:" word.
struct ScriptToken {
    std::string text;
    bool quoted = false;
};

// Splits one script line into words separated by blanks or tabs. Texts with blanks go in double quotes,
// where \" and \\ stand for a quote and a backslash (any other backslash is kept as it is). A line that is
// empty, all blanks, or whose first non-blank character is "#" gives no words. A trailing carriage return is
// ignored, so scripts with CR-LF line ends work. InvalidArgument, with the fault to show, for a quote left
// open, a closing quote followed directly by more text, or a quote inside a bare word.
platform::Status TokenizeScriptLine(std::string_view line, std::vector<ScriptToken>& tokens);

// The value of a "fill LABEL VALUE..." line (words[2] on): one value as it is, several as the entries chosen
// in a multiple-selection list, one per line.
std::string FillValue(const std::vector<ScriptToken>& words);

}  // namespace app
