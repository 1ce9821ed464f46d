// The settings file as the start-up load reads it: the first-start defaults, the file over them with the
// conversions of older versions, and the fix-ups.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::FuzzStore store(fuzzing::FuzzStore::Options(false));
    store.Put(core::kOptionFileName, data, size);
    store.Files().LoadOptionFile();
    fuzzing::WalkInventory(store.Get());
    return 0;
}
