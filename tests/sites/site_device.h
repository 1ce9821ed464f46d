#pragma once

// The program of a site edition on the test environment, with the few steps the site tests take: tags read
// through the intake, the FTP or host destination set as the setup dialogs would store it.

#include <memory>
#include <string>
#include <vector>

#include "core/settings/editions.h"
#include "core/store/store.h"
#include "sites/site_editions.h"
#include "sites/site_entry.h"
#include "tags/tag_encoder.h"
#include "tags/tag_format.h"
#include "tests/support/device_fixture.h"

namespace sitetest {

class SiteDevice {
  public:
    explicit SiteDevice(int customerCode)
        : fixture_(std::make_unique<testsupport::DeviceFixture>(core::OptionsForEdition(customerCode))) {}

    testsupport::DeviceFixture& F() { return *fixture_; }
    program::Device& Device() { return fixture_->Device(); }
    sites::SiteEntry& Entry() { return Device().Sites().Entry(); }
    core::Store& Store() { return Device().Store(); }

    // A railcar tag read and handled by one tick, three seconds after the last one.
    void ReadRailcar(const std::string& initial, int number) {
        const tags::EncodeResult result =
            tags::EncodeTagData(Device().Formats().GetTagFormatData(0),
                                {{"Equipment Initial", initial}, {"Car Number", std::to_string(number)}});
        ASSERT_TRUE(result.ok) << result.error;
        Read(std::vector<std::uint8_t>(result.tag.values.begin(), result.tag.values.end()));
    }
    // A 20-character text tag (a station or valve tag).
    void ReadText(std::string text) {
        text.resize(20, ' ');
        std::vector<std::uint8_t> bytes;
        for (const char c : text) bytes.push_back(static_cast<std::uint8_t>(c - 32));
        Read(bytes);
    }

    void EnableFtp() {
        core::FtpSetupRecord ftp = Store().GetSettings().GetFTPSetupData(0);
        ftp.enabled = 1;
        core::SetText(ftp.ipAddress, "127.0.0.1");
        Store().GetSettings().UpdateFTPSetupData(0, ftp);
    }
    void SetHost(const char* address, int port) {
        core::HostSetupRecord host = Store().GetSettings().GetHostSetupData();
        core::SetText(host.serverIpAddress, address);
        host.serverPort = port;
        Store().GetSettings().UpdateHostSetupData(host);
    }
    // A track in use of that name (the valve edition's valves), at the index given.
    void AddTrack(int index, const char* name) {
        core::TrackRecord track = Store().GetTracks().GetTrackData(index);
        track.inUse = 1;
        core::SetText(track.name, name);
        Store().GetTracks().UpdateTrackData(index, track, core::Saving::Now);
    }
    int QueuedCount() const { return fixture_->Device().Store().GetOutputQueue().GetOutMessageCount(); }

  private:
    void Read(const std::vector<std::uint8_t>& bytes) {
        fixture_->clock.AdvanceMs(3000);
        ASSERT_TRUE(fixture_->ReadAndTick(bytes));
    }

    std::unique_ptr<testsupport::DeviceFixture> fixture_;
};

}  // namespace sitetest
