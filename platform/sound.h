#pragma once

#include <string_view>

namespace platform {

// The two read sounds of the handheld.
inline constexpr std::string_view kReadSound = "\\WINDOWS\\voicebeep.WAV";
inline constexpr std::string_view kOtherTagSound = "\\WINDOWS\\voicebeepS.WAV";

// Synchronous sound playback: returns when the sound has played.
class Sound {
  public:
    virtual ~Sound() = default;
    virtual void PlaySync(std::string_view name) = 0;
};

// No audio device: plays nothing.
class SilentSound final : public Sound {
  public:
    void PlaySync(std::string_view) override {}
};

}  // namespace platform
