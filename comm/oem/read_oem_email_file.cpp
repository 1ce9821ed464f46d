/*
 * Parses a queued e-mail file afresh at sending time, stopping at the first failure with one log
 * line and no result.
 */
#include "comm/oem/read_oem_email_file.h"

namespace comm {

std::optional<OemEmailFile> ReadOemEmailFile(const std::string& path, core::Diagnostics& diagnostics) {
    const std::optional<std::string> head = ReadOemHead(path);
    if (!head) {
        diagnostics.WriteMaintLog(OemProblemText("Could not open OEM transmit file in email thread\"%s\"", path));
        return std::nullopt;
    }
    if (ReadOemWay(*head) != OemWay::kEmail) {
        diagnostics.WriteOemStatusLog(OemProblemText(kOemMissingWay, path));
        return std::nullopt;
    }
    OemCheck<OemEmailFile> check = CheckOemEmailRecords(*head);
    if (!check.problem.empty()) {
        diagnostics.WriteOemStatusLog(OemProblemText(check.problem, path));
        return std::nullopt;
    }
    // A member is not moved by a plain return, so the move is spelled out; check is not const for
    // this reason.
    return std::move(check.file);
}

}  // namespace comm
