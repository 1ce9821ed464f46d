// The yard files as the start-up load reads them: "yardtrk.ads" and "yardstatus.ads" from one input (its
// first byte tells where the yard file ends), the current yard's tracks loaded, then the vehicle file's
// link repair over the yards' track lists.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::FuzzStore store(fuzzing::FuzzStore::Options(true));
    if (size == 0) return 0;
    // The split point: a multiple of the yard block, so that seeds of whole files stay whole.
    const std::size_t yardBlocks = data[0];
    const std::size_t split = std::min(size - 1, 8 + yardBlocks * core::kYardBlockSize);
    store.ResetTrackStatuses();
    store.Put(core::kYardTrackFileName, data + 1, split);
    store.Put(core::kYardStatusFileName, data + 1 + split, size - 1 - split);
    store.Files().LoadYardFiles();
    (void)store.Get().GetTracks().LoadCurrentYardTracks();
    store.Files().LoadRailCarFile();
    fuzzing::WalkInventory(store.Get());
    return 0;
}
