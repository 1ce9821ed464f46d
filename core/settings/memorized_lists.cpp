#include "core/settings/memorized_lists.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/records/record_layout.h"

namespace core {

namespace {

// Cuts the text to leave room for the final zero and clears the rest, so no bytes of a longer old
// text remain.
void StoreText(const MemorizedListView& list, int i, std::string_view text) {
    char* entry = list.Entry(i);
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(list.width - 1));
    if (n > 0) std::memcpy(entry, text.data(), n);
    std::memset(entry + n, 0, static_cast<std::size_t>(list.width) - n);
}

// Whether `list` names a list of the kind (there is one list of initials: `list` is not looked at).
bool IsMemorizedList(MemorizedListKind kind, int list) {
    switch (kind) {
        case MemorizedListKind::User:
            return list >= 0 && list < kUserListCount;
        case MemorizedListKind::Maint:
            return list >= 0 && list < kMaintListCount;
        case MemorizedListKind::Initials:
            return true;
    }
    return false;
}

// The list of the kind; `list` must pass IsMemorizedList.
MemorizedListView MemorizedListOf(UsersRecord& users, MemorizedListKind kind, int list) {
    switch (kind) {
        case MemorizedListKind::User:
            return ViewOf(users.userMemorized[list]);
        case MemorizedListKind::Maint:
            return ViewOf(users.maintMemorized[list]);
        case MemorizedListKind::Initials:
            break;
    }
    return ViewOf(users.initials);
}

// Empties the entry (a valid index) of the list; false, and nothing changed, when it was empty already.
bool EmptyUsedEntry(const MemorizedListView& view, int entry) {
    if (view.Text(entry).empty()) return false;
    EmptyMemorizedEntry(view, entry);
    return true;
}

}  // namespace

std::string_view MemorizedListView::Text(int i) const {
    const char* entry = Entry(i);
    std::size_t n = 0;
    while (n + 1 < static_cast<std::size_t>(width) && entry[n] != '\0') ++n;
    return std::string_view(entry, n);
}

void SortMemorizedList(MemorizedListView list) {
    // The texts are copied out first because StoreText overwrites the entries they come from.
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(list.count));
    for (int i = 0; i < list.count; ++i) {
        if (!list.Text(i).empty()) texts.emplace_back(list.Text(i));
    }
    // std::string compares as unsigned bytes, which is the list's order.
    std::sort(texts.begin(), texts.end());
    for (int i = 0; i < list.count; ++i) {
        StoreText(list, i, i < static_cast<int>(texts.size()) ? std::string_view(texts[i]) : std::string_view{});
    }
}

bool AddToMemorizedList(MemorizedListView list, std::string_view text) {
    if (text.empty()) return false;
    // Cutting before the search lets an overlong text match its stored form: with width 5,
    // "ABCDEF" is compared as "ABCD" and is not added twice.
    text = text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(list.width - 1)));
    int freeEntry = -1;
    for (int i = 0; i < list.count; ++i) {
        const std::string_view entry = list.Text(i);
        if (entry == text) return false;
        if (entry.empty() && freeEntry < 0) freeEntry = i;
    }
    if (freeEntry >= 0) StoreText(list, freeEntry, text);
    SortMemorizedList(list);
    return freeEntry >= 0;
}

void EmptyMemorizedEntry(MemorizedListView list, int entry) {
    StoreText(list, entry, {});
    SortMemorizedList(list);
}

void ClearMemorizedList(MemorizedListView list) {
    std::memset(list.data, 0, static_cast<std::size_t>(list.count) * static_cast<std::size_t>(list.width));
}

MemorizedLists::MemorizedLists(Diagnostics& diagnostics, SettingsImageStore& image)
    : diagnostics_(diagnostics), image_(image) {}

void MemorizedLists::Trap(std::string_view text, int index1, int index2) const {
    diagnostics_.DataTrap(text, index1, index2);
}

std::string MemorizedLists::GetUserMemorized(int list, int entry) const {
    if (list < 0 || list >= kUserListCount || entry < 0 || entry >= kMemorizedListEntries) {
        const bool badList = list < 0 || list >= kUserListCount;
        Trap("User index error - GetUserMemorized", badList ? list : entry, 0);
        list = 0;
        entry = 0;
    }
    return image_.Read(
        [&](const SettingsImage& image) { return std::string(TextOf(image.users.userMemorized[list][entry])); });
}

std::string MemorizedLists::GetMaintMemorized(int list, int entry) const {
    if (list < 0 || list >= kMaintListCount || entry < 0 || entry >= kMemorizedListEntries) {
        const bool badList = list < 0 || list >= kMaintListCount;
        Trap("User index error - GetMaintMemorized", badList ? list : entry, 0);
        list = 0;
        entry = 0;
    }
    return image_.Read(
        [&](const SettingsImage& image) { return std::string(TextOf(image.users.maintMemorized[list][entry])); });
}

std::string MemorizedLists::GetInitialMemorized(int entry) const {
    if (entry < 0 || entry >= kMemorizedListEntries) {
        Trap("User index error - GetInitialMemorized", entry, 0);
        entry = 0;
    }
    return image_.Read([&](const SettingsImage& image) { return std::string(TextOf(image.users.initials[entry])); });
}

void MemorizedLists::AddMemorizedUser(int list, std::string_view text) {
    if (list < 0 || list >= kUserListCount) {
        Trap("User index error - AddMemorizedUser", list, 0);
        return;
    }
    image_.Change([&](SettingsImage& image) { AddToMemorizedList(ViewOf(image.users.userMemorized[list]), text); });
}

void MemorizedLists::AddMemorizedMaint(int list, std::string_view text) {
    if (list < 0 || list >= kMaintListCount) {
        Trap("User index error - AddMemorizedMaint", list, 0);
        return;
    }
    image_.Change([&](SettingsImage& image) { AddToMemorizedList(ViewOf(image.users.maintMemorized[list]), text); });
}

void MemorizedLists::AddMemorizedInitial(std::string_view text) {
    image_.Change([&](SettingsImage& image) { AddToMemorizedList(ViewOf(image.users.initials), text); });
}

void MemorizedLists::DeleteMemorizedUser(int list, int entry) {
    if (list < 0 || list >= kUserListCount) {
        Trap("User index error - DeleteMemorizedUser", list, 0);
        return;
    }
    if (entry < 0 || entry >= kMemorizedListEntries) {
        Trap("Memorized index error - DeleteMemorizedUser", entry, 0);
        return;
    }
    const bool emptied = image_.Change(
        [&](SettingsImage& image) { return EmptyUsedEntry(ViewOf(image.users.userMemorized[list]), entry); });
    if (!emptied) Trap("Deleting unused entry - DeleteMemorizedUser", entry, 0);
}

void MemorizedLists::DeleteMemorizedMaint(int list, int entry) {
    if (list < 0 || list >= kMaintListCount) {
        Trap("User index error - DeleteMemorizedMaint", list, entry);
        return;
    }
    if (entry < 0 || entry >= kMemorizedListEntries) {
        Trap("Memorized index error - DeleteMemorizedMaint", entry, entry);
        return;
    }
    const bool emptied = image_.Change(
        [&](SettingsImage& image) { return EmptyUsedEntry(ViewOf(image.users.maintMemorized[list]), entry); });
    if (!emptied) Trap("Deleting unused entry - DeleteMemorizedMaint", entry, entry);
}

void MemorizedLists::DeleteMemorizedInitial(int entry) {
    if (entry < 0 || entry >= kMemorizedListEntries) {
        Trap("Memorized index error - DeleteMemorizedInitial", entry, 0);
        return;
    }
    const bool emptied =
        image_.Change([&](SettingsImage& image) { return EmptyUsedEntry(ViewOf(image.users.initials), entry); });
    if (!emptied) Trap("Deleting unused entry - DeleteMemorizedInitial", entry, 0);
}

void MemorizedLists::ClearMemorizedList(MemorizedListKind kind, int list) {
    if (!IsMemorizedList(kind, list)) return Trap("User index error - ClearMemorizedList", list, 0);
    image_.Change([&](SettingsImage& image) { core::ClearMemorizedList(MemorizedListOf(image.users, kind, list)); });
}

void MemorizedLists::SortMemorizedList(MemorizedListKind kind, int list) {
    if (!IsMemorizedList(kind, list)) return Trap("User index error - SortMemorizedList", list, 0);
    image_.Change([&](SettingsImage& image) { core::SortMemorizedList(MemorizedListOf(image.users, kind, list)); });
}

}  // namespace core
