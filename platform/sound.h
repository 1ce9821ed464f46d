#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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

// Records the names played (tests and headless runs).
class RecordingSound final : public Sound {
  public:
    void PlaySync(std::string_view name) override {
        std::lock_guard lock(mutex_);
        played_.emplace_back(name);
    }
    std::vector<std::string> Played() const {
        std::lock_guard lock(mutex_);
        return played_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> played_;
};

}  // namespace platform
