#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/settings/setup_entry_checks.h"
#include "platform/status.h"

namespace tool {

// One FIELD=VALUE of "aei-tool setup", as given (the value in UTF-8).
using SetupAssignment = std::pair<std::string, std::string>;

// The setup dialogs' check of one field given, before it is stored: the refusal as the line to show (the
// field, the value and the dialog's message) as an InvalidArgument.
platform::Status CheckSetupField(const SetupAssignment& assignment);

// The FTP server's rules over several fields (an address or a name, the port of an enabled server), checked
// on the image with every assignment made, whenever one of their fields was given. The refusal as an
// InvalidArgument.
platform::Status CheckFtpServerRules(const std::vector<SetupAssignment>& assignments, const std::string& image);

}  // namespace tool
