#include "comm/connection_manager.h"

#include <algorithm>

namespace comm {

ConnectionState ConnectionManager::RequestConnection(std::int32_t holder, bool /*wait*/) {
    if (holder != 0 && !Holds(holder)) {
        const auto free = std::find(holders_.begin(), holders_.end(), 0);
        if (free != holders_.end()) *free = holder;
    }
    record_.disconnectRequested = false;
    return kConnectionAvailable;
}

void ConnectionManager::ReleaseConnection(std::int32_t holder) {
    // Without this check 0 would match the free slots and count as a release.
    if (holder == 0) return;
    bool freed = false;
    for (std::int32_t& slot : holders_) {
        if (slot != holder) continue;
        slot = 0;
        freed = true;
    }
    // With holders 2 and 3, releasing 2 leaves the flag alone and releasing 3 sets it.
    if (freed && !AnyHolder()) record_.disconnectRequested = true;
}

void ConnectionManager::ConnectionTick() {
    if (record_.state == 0) record_.state = 1;
    // State 1 with no connection requested: the device's own network serves every sender.
}

bool ConnectionManager::Holds(std::int32_t holder) const {
    return std::find(holders_.begin(), holders_.end(), holder) != holders_.end();
}

bool ConnectionManager::AnyHolder() const {
    return std::any_of(holders_.begin(), holders_.end(), [](std::int32_t h) { return h != 0; });
}

}  // namespace comm
