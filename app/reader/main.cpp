#include <signal.h>
#include <sys/prctl.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/reader/command_line.h"
#include "app/reader/reader_main.h"

int main(int argc, char** argv) {
    // The setup's mail and FTP passwords are in memory: no core dump (nor another process of the user) may
    // read it, unless a developer asks for dumps with AEI_CORE_DUMPS=1.
    const char* dumps = std::getenv("AEI_CORE_DUMPS");
    if (dumps == nullptr || std::strcmp(dumps, "1") != 0) ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // A file that reaches the process's file size limit fails its write (EFBIG), as a full card does, and the
    // program says so, instead of being killed.
    ::signal(SIGXFSZ, SIG_IGN);
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return app::RunReader(args, std::cin, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "aei-reader: out of memory\n";
        return app::kExitNoMemory;
    }
}
