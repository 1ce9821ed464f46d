#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace app {

// The aei-reader program with its arguments (without the program name): parses the command line, starts
// the headless program on its data folder, runs the script and writes the transcript to `out`. `in` is the
// script for "--script -". Faults of the command line or the script file go to `err` with exit status 2;
// a script that ran to its end gives 0, whatever the program refused on the way. Running out of memory
// anywhere on the main thread ends the run with "aei-reader: out of memory" on `err` and exit status 1.
int RunReader(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace app
