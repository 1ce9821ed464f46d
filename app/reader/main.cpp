/*
 * Runs the reader on the standard streams and returns its exit status, or kExitNoMemory when
 * std::bad_alloc gets this far.
 */
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/reader/command_line.h"
#include "app/reader/reader_main.h"

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return app::RunReader(args, std::cin, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "aei-reader: out of memory\n";
        return app::kExitNoMemory;
    }
}
