#pragma once

#include <span>

// A family of main-window commands is one table: each row names a command id (program/menu_commands.h), the
// handler that runs it, and the rule that greys it. Adding a command to a family is one row and its handler;
// the family's lookup answers both "is this one of ours" and "run it", so no second list is kept anywhere.
namespace program {

template <typename Target>
struct MenuCommandRow {
    int id;
    void (*run)(Target& target);
    // False greys the command (it is shown disabled and not run); null: always available.
    bool (*available)(const Target& target) = nullptr;
};

// The row of that id, or null when the family has no such command.
template <typename Target>
const MenuCommandRow<Target>* FindMenuCommand(std::span<const MenuCommandRow<Target>> rows, int id) {
    for (const MenuCommandRow<Target>& row : rows) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

}  // namespace program
