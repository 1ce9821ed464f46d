/*
 * Hands the arguments and standard streams to RunTool and returns its exit status; running out of
 * memory becomes a plain failure status.
 */
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/tool/tool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return tool::RunTool(std::move(args), std::cin, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "aei-tool: out of memory\n";
        return tool::kExitFailure;
    }
}
