#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace app {

// aei-reader --send-control SOCKET COMMAND...: sends the words as one command line to a running window's
// control socket (a word with blanks or quotes is quoted as the script language quotes it) and prints the
// one reply line. 0 when the reply says ok, 1 when it does not, 2 when the window cannot be reached or a word
// holds a line break (nothing is sent then).
int SendControl(const std::string& socketPath, const std::vector<std::string>& words, std::ostream& out,
                std::ostream& err);

// The command line of the words, quoted where needed.
std::string ControlLine(const std::vector<std::string>& words);

}  // namespace app
