// The vehicle file as the start-up load reads it: the table emptied, the file read, every link mended; then
// every walk over the tracks and vehicles.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::FuzzStore store(fuzzing::FuzzStore::Options(false));
    store.ResetTrackStatuses();
    store.Put(core::kRailCarFileName, data, size);
    store.Files().LoadRailCarFile();
    fuzzing::WalkInventory(store.Get());
    return 0;
}
