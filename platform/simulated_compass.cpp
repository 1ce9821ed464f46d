#include "platform/simulated_compass.h"

namespace platform {

namespace {

// Status codes of the simulated device: 0 success, 1 refused (not open or not connected).
constexpr int kOk = 0;
constexpr int kNotReady = 1;
constexpr int kHandle = 1;

}  // namespace

void SimulatedCompass::SetHeading(int degrees) {
    platform::MutexLock lock(mutex_);
    if (degrees < 0) {
        heading_ = -1;
    } else {
        heading_ = degrees % 360;
    }
}

int SimulatedCompass::Heading() const {
    platform::MutexLock lock(mutex_);
    return heading_;
}

void SimulatedCompass::GoSilentFor(int reads) {
    platform::MutexLock lock(mutex_);
    silentReads_ = reads < 0 ? 0 : reads;
}

bool SimulatedCompass::IsOpen() const {
    platform::MutexLock lock(mutex_);
    return open_;
}

int SimulatedCompass::OpenCount() const {
    platform::MutexLock lock(mutex_);
    return opens_;
}

int SimulatedCompass::CloseCount() const {
    platform::MutexLock lock(mutex_);
    return closes_;
}

int SimulatedCompass::ReadCount() const {
    platform::MutexLock lock(mutex_);
    return reads_;
}

int SimulatedCompass::Open() {
    platform::MutexLock lock(mutex_);
    open_ = true;
    ++opens_;
    return kHandle;
}

int SimulatedCompass::Connect(int openValue) {
    platform::MutexLock lock(mutex_);
    if (!open_ || openValue != kHandle) return kNotReady;
    connected_ = true;
    return kOk;
}

int SimulatedCompass::GetCalibratedHeading(int* heading) {
    platform::MutexLock lock(mutex_);
    ++reads_;
    if (!open_ || !connected_) return kNotReady;
    if (silentReads_ > 0) {
        --silentReads_;
        return kOk;  // no heading yet: the value is left as it was
    }
    if (heading != nullptr && heading_ >= 0) *heading = heading_;
    return kOk;
}

int SimulatedCompass::Disconnect() {
    platform::MutexLock lock(mutex_);
    connected_ = false;
    return kHandle;
}

int SimulatedCompass::Close(int /*disconnectValue*/) {
    platform::MutexLock lock(mutex_);
    open_ = false;
    connected_ = false;
    ++closes_;
    return kOk;
}

}  // namespace platform
