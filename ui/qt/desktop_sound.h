#pragma once

#include <functional>
#include <string_view>

#include "platform/sound.h"

namespace ui {

// The read sounds on a desktop: the system's beep (nothing where the platform has none), and a callback
// that is told each sound's name. Window thread only.
class DesktopSound final : public platform::Sound {
  public:
    explicit DesktopSound(std::function<void(std::string_view)> played = {}) : played_(std::move(played)) {}
    void SetPlayed(std::function<void(std::string_view)> played) { played_ = std::move(played); }
    void PlaySync(std::string_view name) override;

  private:
    std::function<void(std::string_view)> played_;
};

}  // namespace ui
