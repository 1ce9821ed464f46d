#pragma once

#include <optional>
#include <string>

#include "comm/oem/oem_transmit_file.h"
#include "core/logs/diagnostics.h"

namespace comm {

// The e-mail sender's reading of a queued OEM e-mail file (kind 3), on the e-mail worker. Nothing when the
// file cannot be opened ("Could not open OEM transmit file in email thread" in the maintenance log) or no
// longer passes its checks (its problem in the OEM status log): the message cannot be sent.
std::optional<OemEmailFile> ReadOemEmailFile(const std::string& path, core::Diagnostics& diagnostics);

}  // namespace comm
