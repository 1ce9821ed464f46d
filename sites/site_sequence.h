#pragma once

namespace core {
class Settings;
}  // namespace core

namespace sites {

// The site edition's transmission sequence number, kept in the setup record so that it survives a restart:
// 0 to 9999, after 9999 the next is 0. A value outside that range (a damaged or foreign settings file) is
// taken as 0. User-interface thread only.
class SiteSequence {
  public:
    explicit SiteSequence(core::Settings& settings) : settings_(settings) {}

    int Current() const;
    // Stores the number that follows the current one and saves the settings file.
    void Advance();

  private:
    core::Settings& settings_;
};

}  // namespace sites
