#include "core/settings/settings_image_store.h"

#include <cstring>

namespace core {

SettingsImageStore::SettingsImageStore(StoreFiles& storeFiles)
    : storeFiles_(storeFiles), image_(std::make_unique<SettingsImage>()) {
    std::memset(image_.get(), 0, sizeof(SettingsImage));
}

void SettingsImageStore::Save() { storeFiles_.SaveOptionFile(); }

}  // namespace core
