#include "app/tool/setup_checks.h"

#include <string_view>

#include "app/tool/setup_fields.h"

namespace tool {

namespace {

using core::SetupEntryCheck;

bool IsSendTo(std::string_view name) { return name.rfind("emailSetup.sendTo.", 0) == 0; }

// The check of one field that the dialogs check on its own.
SetupEntryCheck CheckField(std::string_view name, std::string_view value) {
    if (name == "hostSetup.serverIpAddress") return core::CheckHostServerAddress(value);
    if (name == "hostSetup.serverPort") return core::CheckHostServerPort(value);
    if (name == "emailSetup.port") return core::CheckEmailPort(value);
    if (IsSendTo(name)) return core::CheckSendToAddress(value);
    if (name == "setup.DefaultInitials") return core::CheckDefaultInitials(value);
    if (name == "barcodeSetup.defaultStartCode") return core::CheckBarcodeStartCode(value);
    if (name == "ftpSetup1.ipAddress") return core::CheckFtpAddress(value);
    return std::nullopt;
}

std::string FieldOf(const std::string& image, std::string_view name) {
    return SetupFieldText(image, name).value_or(std::string());
}

}  // namespace

platform::Status CheckSetupField(const SetupAssignment& assignment) {
    const auto& [name, value] = assignment;
    if (SetupEntryCheck refusal = CheckField(name, value)) {
        return platform::Status::InvalidArgument(name + " \"" + value + "\": " + refusal->text);
    }
    return platform::Status::Ok();
}

platform::Status CheckFtpServerRules(const std::vector<SetupAssignment>& assignments, const std::string& image) {
    bool nameOrAddressGiven = false;
    bool portRuleGiven = false;
    for (const auto& [name, value] : assignments) {
        if (name == "ftpSetup1.serverName" || name == "ftpSetup1.ipAddress") nameOrAddressGiven = true;
        if (name == "ftpSetup1.enabled" || name == "ftpSetup1.port") portRuleGiven = true;
    }
    if (nameOrAddressGiven) {
        if (SetupEntryCheck refusal = core::CheckFtpNameOrAddress(FieldOf(image, "ftpSetup1.serverName"),
                                                                  FieldOf(image, "ftpSetup1.ipAddress"))) {
            return platform::Status::InvalidArgument("ftpSetup1: " + refusal->text);
        }
    }
    if (portRuleGiven) {
        const std::string port = FieldOf(image, "ftpSetup1.port");
        if (SetupEntryCheck refusal = core::CheckFtpPort(FieldOf(image, "ftpSetup1.enabled") != "0", port)) {
            return platform::Status::InvalidArgument("ftpSetup1.port \"" + port + "\": " + refusal->text);
        }
    }
    return platform::Status::Ok();
}

}  // namespace tool
