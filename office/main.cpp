#include <iostream>
#include <string>
#include <vector>

#include "office/office_command.h"

int main(int argc, char** argv) {
    return office::RunOffice(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
