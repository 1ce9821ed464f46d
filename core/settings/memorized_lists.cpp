/*
 * Edits fixed-width text lists in the caller's memory through a view that owns nothing. Each
 * change except clearing ends in a sort, which closes gaps, so an entry's index may shift after an
 * add or a delete.
 */
#include "core/settings/memorized_lists.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

}  // namespace core
