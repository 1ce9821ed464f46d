// The PC's setup file as the start-up load takes it: checked whole, loaded over the defaults when sound
// (which saves the settings and deletes the file), the settings file read again when bad.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::FuzzStore store(fuzzing::FuzzStore::Options(false));
    store.Put(core::kSetupExportFileName, data, size);
    if (store.Get().GetSetupExchange().LoadSetupImport() == core::kSetupImportBadFile) {
        store.Files().LoadOptionFile();
        store.Remove(core::kSetupExportFileName);
    }
    fuzzing::WalkInventory(store.Get());
    return 0;
}
