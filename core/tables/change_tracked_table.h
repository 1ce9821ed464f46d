#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace core {

// A fixed table of records that remembers which records were handed out for change since the last
// TakeChanged, so that a save can write only those. Reading goes through the const operator[]; a change has
// to go through Mutable (one record) or MutableAll (every record counts as changed), so a change that a save
// would not see does not compile. Not thread-safe: the owner's thread only.
template <typename Record, std::size_t N>
class ChangeTrackedTable {
  public:
    // The records handed out for change, each once, in the order they were first handed out; or every record.
    struct Changes {
        bool all = false;
        std::vector<std::uint32_t> indexes;
    };

    const Record& operator[](std::size_t index) const { return records_[index]; }
    std::span<const Record, N> View() const { return records_; }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

    Record& Mutable(std::size_t index) {
        ++generations_[index];
        if (!all_ && !marked_[index]) {
            marked_.set(index);
            changed_.push_back(static_cast<std::uint32_t>(index));
        }
        return records_[index];
    }
    std::span<Record, N> MutableAll() {
        ++tableGeneration_;
        all_ = true;
        return records_;
    }

    // Counts of the times a record (or the whole table) was handed out for change, for a cache of something
    // derived from the records: a record whose count is the one the cache saw has not changed since. They
    // only grow (wrapping after 2^32 changes), whatever TakeChanged does.
    std::uint32_t RecordGeneration(std::size_t index) const { return generations_[index]; }
    std::uint32_t TableGeneration() const { return tableGeneration_; }

    // What changed since the last call; afterwards nothing counts as changed.
    Changes TakeChanged() {
        Changes changes{all_, {}};
        if (!all_) changes.indexes.swap(changed_);
        changed_.clear();
        marked_.reset();
        all_ = false;
        return changes;
    }

  private:
    std::array<Record, N> records_{};
    std::bitset<N> marked_;
    std::vector<std::uint32_t> changed_;
    std::array<std::uint32_t, N> generations_{};
    std::uint32_t tableGeneration_ = 0;
    // Until the first TakeChanged every record counts as changed: nothing has been saved yet.
    bool all_ = true;
};

}  // namespace core
