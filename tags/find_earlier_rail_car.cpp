#include "tags/find_earlier_rail_car.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/tables/rail_vehicles.h"
#include "tags/vehicle_identity.h"

namespace tags {

namespace {

// The table's records by the hash of their vehicle ID, kept with the table between searches and brought up
// to date from the records' change counts, so that a search compares the few records of the wanted ID
// instead of every record. The records of a kind that is no format slot are compared each time (each
// comparison raises the Data Trap, as it would without the index).
class RailCarIdIndex final : public core::RailVehicles::SearchCache {
  public:
    // The index for this table and format table, up to date.
    static RailCarIdIndex& Of(const core::RailVehicles& vehicles, const TagFormatTable& formats) {
        auto* index = dynamic_cast<RailCarIdIndex*>(vehicles.GetSearchCache());
        if (index == nullptr || index->formats_ != &formats || index->customerCode_ != formats.CustomerCode()) {
            vehicles.SetSearchCache(std::make_unique<RailCarIdIndex>(formats));
            index = static_cast<RailCarIdIndex*>(vehicles.GetSearchCache());
        }
        index->Update(vehicles);
        return *index;
    }

    explicit RailCarIdIndex(const TagFormatTable& formats)
        : formats_(&formats), customerCode_(formats.CustomerCode()) {}

    // The records whose ID has that hash, ascending.
    const std::vector<int>& WithHash(std::uint64_t hash) const {
        const auto found = byHash_.find(hash);
        return found == byHash_.end() ? none_ : found->second;
    }
    // The records compared each time, ascending.
    const std::vector<int>& CompareEachTime() const { return compareEachTime_; }

  private:
    void Update(const core::RailVehicles& vehicles) {
        const bool all = !built_ || tableGeneration_ != vehicles.TableGeneration();
        if (all) {
            byHash_.clear();
            compareEachTime_.clear();
            built_ = true;
            tableGeneration_ = vehicles.TableGeneration();
        }
        CarIdMatcher matcher(*formats_);
        const auto table = vehicles.RailCarTable();
        for (int i = 0; i < core::kRailVehicleCount; ++i) {
            const std::uint32_t generation = vehicles.RecordGeneration(i);
            Entry& entry = entries_[static_cast<std::size_t>(i)];
            if (!all && entry.generation == generation) continue;
            if (!all) Remove(i, entry.key);
            entry.generation = generation;
            entry.key = matcher.KeyOf(table[i].tag);
            Insert(i, entry.key);
        }
    }
    std::vector<int>* ListOf(const CarIdMatcher::IdKey& key) {
        switch (key.kind) {
            case CarIdMatcher::IdKey::Kind::None:
                return nullptr;
            case CarIdMatcher::IdKey::Kind::Hash:
                return &byHash_[key.hash];
            case CarIdMatcher::IdKey::Kind::CompareEachTime:
                return &compareEachTime_;
        }
        return nullptr;
    }
    void Insert(int index, const CarIdMatcher::IdKey& key) {
        if (std::vector<int>* list = ListOf(key))
            list->insert(std::lower_bound(list->begin(), list->end(), index), index);
    }
    void Remove(int index, const CarIdMatcher::IdKey& key) {
        std::vector<int>* list = ListOf(key);
        if (list == nullptr) return;
        const auto at = std::lower_bound(list->begin(), list->end(), index);
        if (at != list->end() && *at == index) list->erase(at);
        if (list->empty() && key.kind == CarIdMatcher::IdKey::Kind::Hash) byHash_.erase(key.hash);
    }

    struct Entry {
        std::uint32_t generation = 0;
        CarIdMatcher::IdKey key;
    };
    const TagFormatTable* formats_;
    int customerCode_;
    bool built_ = false;
    std::uint32_t tableGeneration_ = 0;
    std::array<Entry, core::kRailVehicleCount> entries_{};
    std::unordered_map<std::uint64_t, std::vector<int>> byHash_;
    std::vector<int> compareEachTime_;
    const std::vector<int> none_;
};

}  // namespace

int FindEarlierRailCar(const core::RailVehicles& vehicles, const TagFormatTable& formats,
                       core::Diagnostics& diagnostics, const platform::Clock& clock, std::string_view vehicleId,
                       int skip, bool onTrackOnly) {
    std::string wanted(vehicleId);
    for (char& c : wanted) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    const std::uint32_t reference =
        skip != -1 ? vehicles.GetRailCarData(skip).recordTime : platform::LocalStamp32(clock);

    const auto table = vehicles.RailCarTable();
    const int slots = std::clamp(vehicles.GetRailCarSlotsUsed(), 0, core::kRailVehicleCount);
    // Whether a record is one the search would compare: in use, not the skipped one, on a track when asked,
    // and earlier than the reference. Against the present time a record of this very second is an earlier
    // record too: a vehicle read again within the second it was stored must replace its record, not be
    // stored a second time.
    const auto counts = [&](int i) {
        const core::RailVehicleRecord& r = table[i];
        if (r.inUse != 1 || i == skip) return false;
        if (onTrackOnly && r.track[0] == '\0') return false;
        return skip != -1 ? r.recordTime < reference : r.recordTime <= reference;
    };
    // Each vehicle's ID is GetCarID's. Its trace leaves the recent functions the same after one call as after
    // any number of calls in a row, so the search traces it once, when there is any record to compare.
    for (int i = 0; i < slots; ++i) {
        if (!counts(i)) continue;
        core::FunctionTrace trace(diagnostics, "GetCarID");
        break;
    }

    const RailCarIdIndex& index = RailCarIdIndex::Of(vehicles, formats);
    const std::vector<int>& sameHash = index.WithHash(CarIdMatcher::HashOfId(wanted));
    const std::vector<int>& eachTime = index.CompareEachTime();
    CarIdMatcher matcher(formats);
    int found = -1;
    // The two lists in the order of the table, as a search of every record would meet them.
    auto a = sameHash.begin();
    auto b = eachTime.begin();
    while (a != sameHash.end() || b != eachTime.end()) {
        const bool fromA = b == eachTime.end() || (a != sameHash.end() && *a < *b);
        const int i = fromA ? *a++ : *b++;
        if (i >= slots) break;
        if (!counts(i)) continue;
        if (found != -1 && table[i].recordTime <= table[found].recordTime) continue;
        if (!matcher.IdIs(table[i].tag, wanted)) continue;
        found = i;
    }
    return found;
}

}  // namespace tags
