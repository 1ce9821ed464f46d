#include "tests/support/device_fixture.h"
#include "tags/raw_read_queue.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

DeviceFixture::DeviceFixture(const core::OptionsRecord& options, const platform::LocalTime& start,
                             const core::JournalPolicy& journal)
    : clock(start), options_(options) {
    program::DeviceConfig config{dir.Path(), options_};
    config.journal = journal;
    device_ = std::make_unique<program::Device>(Environment(), config);
    device_->Start();
}

// Members die in reverse order of declaration, so device_, declared last, goes before the clock,
// shell and other parts it was built on.
DeviceFixture::~DeviceFixture() = default;

program::DeviceEnvironment DeviceFixture::Environment() {
    return program::DeviceEnvironment{clock,         shell, sound,   power,  unitId, hostIdentity,
                                      compassDevice, rfid,  scanner, events, forms};
}

tags::RawTagRead DeviceFixture::RfRead(const std::vector<std::uint8_t>& bytes, std::uint32_t readTime) {
    tags::RawTagRead read{};
    read.inUse = 1;
    read.source = 12;
    read.encoding = tags::kEncodingSixBitBytes;
    read.readTime = readTime;
    // One place stays free for the closing zero, which length leaves out: 200 bytes give kept 151,
    // length 151 and the zero at data[151].
    const std::size_t kept = std::min<std::size_t>(bytes.size(), tags::kRawReadDataSize - 1);
    std::memcpy(read.data, bytes.data(), kept);
    read.data[kept] = 0;
    read.length = static_cast<std::int32_t>(kept);
    return read;
}

bool DeviceFixture::ReadAndTick(const std::vector<std::uint8_t>& bytes) {
    const bool queued = device_->RawReads().AddMessageRFComm(RfRead(bytes, platform::LocalStamp32(clock))).has_value();
    device_->Tick();
    return queued;
}

}  // namespace testsupport
