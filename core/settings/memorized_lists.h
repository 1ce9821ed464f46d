#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The memorized value lists of the users record: a run of fixed zero-terminated text fields, kept sorted
// in ascending byte order with the empty entries at the end.
namespace core {

struct MemorizedListView {
    char* data;
    int count;
    int width;  // bytes per entry, zero included

    char* Entry(int i) const { return data + static_cast<std::size_t>(i) * static_cast<std::size_t>(width); }
    std::string_view Text(int i) const;
};

template <std::size_t Count, std::size_t Width>
MemorizedListView ViewOf(char (&list)[Count][Width]) {
    return MemorizedListView{&list[0][0], static_cast<int>(Count), static_cast<int>(Width)};
}

// Non-empty entries first, in ascending byte order, then the empty ones (all bytes of an entry behind its
// text become zero).
void SortMemorizedList(MemorizedListView list);

// An empty text or one already in the list is ignored; otherwise it goes (cut to the entry width) into the
// first empty entry and the list is sorted. A full list drops the text but is still sorted.
// True when the text was added.
bool AddToMemorizedList(MemorizedListView list, std::string_view text);

// Empties the entry and sorts. The entry must be within the list.
void EmptyMemorizedEntry(MemorizedListView list, int entry);

void ClearMemorizedList(MemorizedListView list);

}  // namespace core
