#include "comm/tick_pacer.h"

#include <algorithm>

namespace comm {

std::int64_t TickPacer::AfterTick() {
    sleeping_ = scheduler_.IdleTicksAhead(kMostSleepTicks);
    armedAtMs_ = clock_.TickCountMs();
    return static_cast<std::int64_t>(sleeping_ + 1) * kTickMs;
}

void TickPacer::BeforeTick() {
    scheduler_.SkipTicks(sleeping_);
    sleeping_ = 0;
}

std::int64_t TickPacer::Wake() {
    if (sleeping_ == 0) return -1;
    const auto elapsed = static_cast<std::int64_t>(clock_.TickCountMs() - armedAtMs_);
    // The ticks an awake timer would have run by now did nothing: they count as run.
    const std::uint64_t passed = std::min<std::uint64_t>(sleeping_, static_cast<std::uint64_t>(elapsed / kTickMs));
    scheduler_.SkipTicks(passed);
    sleeping_ = 0;
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(passed + 1) * kTickMs - elapsed);
}

}  // namespace comm
