#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/settings/settings_image_store.h"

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

enum class MemorizedListKind { User, Maint, Initials };

// The memorized lists of the saved users record: the user and maintenance field lists and the initials.
// Additions and deletions are saved with the option file's next save. A bad list or entry index is a Data
// Trap: getters then give entry 0 of list 0, changes store nothing. Any thread; each call copies or changes
// the list under the settings image's lock. Everything referenced must outlive the lists.
class MemorizedLists {
  public:
    MemorizedLists(Diagnostics& diagnostics, SettingsImageStore& image);
    MemorizedLists(const MemorizedLists&) = delete;
    MemorizedLists& operator=(const MemorizedLists&) = delete;

    std::string GetUserMemorized(int list, int entry) const;
    std::string GetMaintMemorized(int list, int entry) const;
    std::string GetInitialMemorized(int entry) const;
    void AddMemorizedUser(int list, std::string_view text);
    void AddMemorizedMaint(int list, std::string_view text);
    void AddMemorizedInitial(std::string_view text);
    void DeleteMemorizedUser(int list, int entry);
    void DeleteMemorizedMaint(int list, int entry);
    void DeleteMemorizedInitial(int entry);
    // list is the list number of the user or maintenance lists; ignored for the initials.
    void ClearMemorizedList(MemorizedListKind kind, int list);
    void SortMemorizedList(MemorizedListKind kind, int list);

  private:
    void Trap(std::string_view text, int index1, int index2) const;

    Diagnostics& diagnostics_;
    SettingsImageStore& image_;
};

}  // namespace core
