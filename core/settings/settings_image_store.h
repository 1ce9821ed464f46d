#pragma once

#include <memory>

#include "core/records/settings_records.h"
#include "core/saves/store_files.h"
#include "platform/mutex.h"

namespace core {

// The saved settings blocks of "option.ads", shared by the settings and by the parts that each keep one
// concern of them (the memorized lists, the barcode texts, the setup lock). One lock guards the whole
// image, so a copy of it is never a mix of old and new blocks.
//
// Any thread. Read and Change run the function with the lock held: it must only copy or change the blocks
// and call nothing that could come back to the settings (diagnostics, shell, store files). Save takes no
// lock, so it is called after the change.
class SettingsImageStore {
  public:
    // The image starts all zero. The store files must outlive the store.
    explicit SettingsImageStore(StoreFiles& storeFiles);
    SettingsImageStore(const SettingsImageStore&) = delete;
    SettingsImageStore& operator=(const SettingsImageStore&) = delete;

    template <typename Function>
    auto Read(Function&& read) const EXCLUDES(mutex_) {
        platform::MutexLock lock(mutex_);
        return read(static_cast<const SettingsImage&>(*image_));
    }
    template <typename Function>
    auto Change(Function&& change) EXCLUDES(mutex_) {
        platform::MutexLock lock(mutex_);
        return change(*image_);
    }

    // Writes the option file with the image as it is now.
    void Save();

  private:
    StoreFiles& storeFiles_;
    mutable platform::Mutex mutex_;
    // Heap-held so the object stays small enough for any stack.
    const std::unique_ptr<SettingsImage> image_ PT_GUARDED_BY(mutex_);
};

}  // namespace core
