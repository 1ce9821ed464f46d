#include <iostream>
#include <string>
#include <vector>

#include "app/reader/reader_main.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return app::RunReader(args, std::cin, std::cout, std::cerr);
}
