#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "office/store/sql_database.h"

namespace officetest {

// A database the cases run on: a fresh, empty one from each call.
struct Backend {
    std::string name;
    std::function<std::unique_ptr<office::SqlDatabase>()> open;
};

inline void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }

// The backends of the test program, defined once in each program that links the cases.
std::vector<Backend> OfficeBackends();

}  // namespace officetest
