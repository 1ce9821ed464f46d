#include "sites/site_sequence.h"

#include "core/settings/settings.h"

namespace sites {

namespace {

constexpr int kLastSequenceNumber = 9999;

}  // namespace

int SiteSequence::Current() const {
    const int n = settings_.GetSetupRecord().SiteSequenceNumber;
    return n < 0 || n > kLastSequenceNumber ? 0 : n;
}

void SiteSequence::Advance() {
    const int current = Current();
    core::SetupRecord setup = settings_.GetSetupRecord();
    setup.SiteSequenceNumber = current >= kLastSequenceNumber ? 0 : current + 1;
    settings_.UpdateSetupRecord(setup);
}

}  // namespace sites
