// The serial number file as the start-up load reads it.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::FuzzStore store(fuzzing::FuzzStore::Options(false));
    store.Put(core::kSerialFileName, data, size);
    store.Files().LoadSerialFile();
    return 0;
}
