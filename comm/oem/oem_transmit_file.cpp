/*
 * Reads the setup records at the head of an OEM transmit file and turns them into checked fields
 * plus the offset where the data part begins. ReadOemHead supplies the bytes, ReadOemWay tells the
 * FTP form from the e-mail form, and each form has a check that walks its records with a small
 * cursor class and stops at the first problem. A problem is a fixed text with a "%s" in it, which
 * OemProblemText replaces with the file's path. The checks work on the passed text alone, so
 * offsets count from its start.
 */
#include "comm/oem/oem_transmit_file.h"

#include "platform/files.h"

namespace comm {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// The first record must end within this many characters, its CR LF included, so the CR can stand
// at index 198 at the latest.
constexpr std::size_t kFirstRecordSize = 200;

// ---- e-mail record texts ----
constexpr std::string_view kNoFirstLineEnd =
    "Error,\"%s\"\",no carriage return line find at the end of first record in the OEM Email transmit file\"";
constexpr std::string_view kNoFrom = "Error,\"%s\"\"could not find \"FROM\" record in the OEM Email transmit file\"";
constexpr std::string_view kFromNoLineEnd =
    "Error,\"%s\",\"could not find carriage return line find at the end of \"FROM\" record in the OEM Email "
    "transmit file\"";
constexpr std::string_view kToNoLineEnd =
    "Error,\"%s\",\"could not find carriage return line find at the end of \"TO\" record in the OEM Email transmit "
    "file\"";
constexpr std::string_view kNoTo = "Error,\"%s\",\"missing \"TO\" records in the OEM Email transmit file\"";
constexpr std::string_view kTooManyTo = "Error,\"%s\"\"to many \"TO\" records in the OEM Email transmit file\"";
constexpr std::string_view kCcNoLineEnd =
    "Error,\"%s\",\"could not find carriage return line feed at the end of \"CC\" record in the OEM Email transmit "
    "file\"";
constexpr std::string_view kTooManyCc = "Error,\"%s\",\"too many \"CC\" records in the OEM Email transmit file\"";
constexpr std::string_view kBccNoLineEnd =
    "Error,\"%s\",\"could not find carriage return line feed at the end of \"BCC\" record in the OEM Email "
    "transmit file\"";
constexpr std::string_view kTooManyBcc = "Error,\"%s\",\"too many \"BCC\" records in the OEM Email transmit file\"";
constexpr std::string_view kNoSubject =
    "Error,\"%s\"\"could not find \"SUBJECT\" record in the OEM Email transmit file\"";
constexpr std::string_view kSubjectNoLineEnd =
    "Error,\"%s\",\"could not find carriage return line find at the end of \"SUBJECT\" record in the OEM Email "
    "transmit file\"";
constexpr std::string_view kNoBody = "Error,\"%s\",\"could not find \"BODY\" record in the OEM Email transmit file\"";
constexpr std::string_view kBodyNoEnd =
    "Error,\"%s\",\"could not find carriage return line find at the end of \"BODY\" record in the OEM Email "
    "transmit file\"";
constexpr std::string_view kNoFile = "Error \"%s\" could not find \"FILE\" record in the OEM Email transmit file\"";
constexpr std::string_view kFileNoLineEnd =
    "Error,\"%s\",\"could not find carriage return line find at the end of \"FILE\" record in the OEM Email "
    "transmit file\"";

// ---- FTP record texts ----
constexpr std::string_view kNoFirstComma =
    "Error,\"%s\",\"missing first comma in first record of the OEM FTP transmit file\"";
constexpr std::string_view kNoSecondComma =
    "Error,\"%s\",\"missing second comma in first record of the OEM FTP transmit file\"";
constexpr std::string_view kNoServer =
    "Error,\"%s\",\"missing server name in first record of the OEM FTP transmit file\"";
constexpr std::string_view kNoIp = "Error,\"%s\",\"missing IP address in first record of the OEM FTP transmit file\"";
constexpr std::string_view kNoServerNorIp =
    "Error,\"%s\",\"missing both server name and IP address in first record of the OEM FTP transmit file\"";
constexpr std::string_view kInvalidIp =
    "Error,\"%s\",\"invalid IP address in first record of the OEM FTP transmit file\"";
constexpr std::string_view kNoPort =
    "Error,\"%s\",\"missing port number in first record of the OEM FTP transmit file\"";
constexpr std::string_view kPortRange =
    "Error,\"%s\",\"port number must be between 0 and 5,000 in OEM FTP transmit file\"";
constexpr std::string_view kNoPath =
    "Error,\"%s\",\"missing FTP path in the first record of the OEM FTP transmit file\"";
constexpr std::string_view kNoUser =
    "Error,\"%s\",\"missing user name in the first record of the OEM FTP transmit file\"";
constexpr std::string_view kEmptyUser =
    "Error,\"%s\",\"no user name in the first record of the OEM FTP transmit file\"";
constexpr std::string_view kNoPassword =
    "Error,\"%s\",\"missing password in the first record of the OEM FTP transmit file\"";
constexpr std::string_view kEmptyPassword =
    "Error,\"%s\",\"no password in the first record of the OEM FTP transmit file\"";
constexpr std::string_view kNoFileName =
    "Error,\"%s\",\"missing file name in the first record of the OEM FTP transmit file\"";
constexpr std::string_view kEmptyFileName =
    "Error,\"%s\",\"no FTP file name in the first record of the OEM FTP transmit file\"";

// Field limits (characters).
constexpr std::size_t kAddressLimit = 40;
// The limits count the value alone. RecordReader adds room for the CR LF and FieldReader for the
// comma, so a value of exactly the limit is still accepted.
constexpr std::size_t kSubjectLimit = 40;
constexpr std::size_t kBodyLimit = 800;
constexpr std::size_t kFileLimit = 254;
constexpr std::size_t kServerLimit = 40;
constexpr std::size_t kIpLimit = 20;
constexpr std::size_t kPortLimit = 4;
constexpr std::size_t kPathLimit = 40;
constexpr std::size_t kUserLimit = 20;
constexpr std::size_t kPasswordLimit = 20;
constexpr std::size_t kFtpFileNameLimit = 100;

// Empty text is blank too. Only the space character counts; a tab makes the text not blank.
bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Four dotted decimal groups of 1 to 3 digits, each at most 255.
bool IsDottedAddress(std::string_view text) {
    text = TrimBlanks(text);
    for (int group = 0; group < 4; ++group) {
        std::size_t digits = 0;
        int value = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            value = value * 10 + (text[digits] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        text.remove_prefix(digits);
        if (group < 3) {
            if (text.empty() || text.front() != '.') return false;
            text.remove_prefix(1);
        }
    }
    // Anything left after the fourth group, such as a fifth group or a port, makes the address
    // invalid.
    return text.empty();
}

// Walks the records of an e-mail file.
class RecordReader {
  public:
    // The reader keeps a view, not a copy, so the head must outlive it.
    explicit RecordReader(std::string_view head) : head_(head) {}

    // Only looks and does not move, so several keywords can be tried at the same place. The
    // position is never past the end of the head, because it moves only over text that was found;
    // substr would throw otherwise.
    bool Next(std::string_view keyword) const { return head_.substr(pos_).starts_with(keyword); }

    // The rest of the record that begins with keyword, when its CR LF comes within limit characters.
    std::optional<std::string> Take(std::string_view keyword, std::size_t limit) {
        // Call this only after Next() was true for the same keyword, since the keyword is skipped
        // without being compared. On failure the position stays at the record's start.
        const std::size_t start = pos_ + keyword.size();
        // The window is the limit plus the two characters of the line end: with a limit of 40 it
        // holds 42, so a CR LF at offset 40 is found and one at offset 41 is not.
        const std::size_t end = head_.substr(start, limit + kLineEnd.size()).find(kLineEnd);
        if (end == std::string_view::npos) return std::nullopt;
        pos_ = start + end + kLineEnd.size();
        return std::string(head_.substr(start, end));
    }

    // The BODY text: it ends at the first double quote followed by CR LF.
    std::optional<std::string> TakeBody(std::string_view keyword) {
        // The text may run over several lines, because a CR LF without a double quote right before
        // it does not end it. The window of 804 is the opening quote, 800 characters, the closing
        // quote and the CR LF.
        const std::size_t start = pos_ + keyword.size();
        // The opening and closing double quotes come on top of the text's own limit.
        const std::size_t end = head_.substr(start, kBodyLimit + 4).find("\"\r\n");
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view body = head_.substr(start, end);
        // The opening quote is optional; without it the text starts right after the keyword.
        if (body.starts_with('"')) body.remove_prefix(1);
        // Steps over the closing quote, the CR and the LF, to the start of the next record.
        pos_ = start + end + 3;
        return std::string(body);
    }

    void SkipFirstRecord(std::size_t end) { pos_ = end + kLineEnd.size(); }
    std::size_t Position() const { return pos_; }

  private:
    std::string_view head_;
    std::size_t pos_ = 0;
};

// The fields of the FTP form's first record, separated by commas.
class FieldReader {
  public:
    explicit FieldReader(std::string_view record) : record_(record) {}

    // The text up to the next comma when the comma comes within limit characters.
    std::optional<std::string_view> Take(std::size_t limit) {
        // One more than the limit is searched so that the comma itself fits: with a limit of 5,
        // "SETUP," has its comma at index 5 and is accepted. An empty field is a valid result
        // here; callers decide whether it may be blank.
        const std::size_t comma = record_.substr(pos_, limit + 1).find(',');
        if (comma == std::string_view::npos) return std::nullopt;
        const std::string_view field = record_.substr(pos_, comma);
        pos_ += comma + 1;
        return field;
    }
    std::string_view Rest() const { return record_.substr(pos_); }

  private:
    std::string_view record_;
    std::size_t pos_ = 0;
};

}  // namespace

// Only the start of the first record decides. "FTP" needs its comma, while "EMAIL" is accepted
// with anything after it.
OemWay ReadOemWay(std::string_view head) {
    head = head.substr(0, kFirstRecordSize);
    if (!head.starts_with("SETUP,")) return OemWay::kMissingSetup;
    head.remove_prefix(6);
    if (head.starts_with("FTP,")) return OemWay::kFtp;
    if (head.starts_with("EMAIL")) return OemWay::kEmail;
    return OemWay::kMissingWay;
}

// The records must come in a fixed order: the first record, FROM, the address records, SUBJECT,
// BODY, FILE. After a failure the result still holds the fields read before it, so look at the
// problem before using the file.
OemCheck<OemEmailFile> CheckOemEmailRecords(std::string_view head) {
    OemCheck<OemEmailFile> check;
    OemEmailFile& file = check.file;
    const auto fail = [&check](std::string_view problem) {
        check.problem = problem;
        return check;
    };

    const std::size_t firstEnd = head.substr(0, kFirstRecordSize).find(kLineEnd);
    if (firstEnd == std::string_view::npos) return fail(kNoFirstLineEnd);
    RecordReader records(head);
    records.SkipFirstRecord(firstEnd);

    if (!records.Next("FROM,")) return fail(kNoFrom);
    std::optional<std::string> value = records.Take("FROM,", kAddressLimit);
    if (!value) return fail(kFromNoLineEnd);
    file.from = std::move(*value);

    struct AddressRecord {
        std::string_view keyword;
        // A reference into the result, so an address pushed here lands directly in the returned
        // file.
        std::vector<std::string>& list;
        std::string_view noLineEnd;
        std::string_view tooMany;
    };
    const AddressRecord kinds[] = {
        {"TO,", file.to, kToNoLineEnd, kTooManyTo},
        {"CC,", file.cc, kCcNoLineEnd, kTooManyCc},
        {"BCC,", file.bcc, kBccNoLineEnd, kTooManyBcc},
    };
    // Each pass takes one address record of whichever kind stands next, so TO, CC and BCC may be
    // mixed in any order. The loop ends at the first record that is none of them, which must then
    // be SUBJECT.
    for (bool found = true; found;) {
        found = false;
        for (const AddressRecord& kind : kinds) {
            if (!records.Next(kind.keyword)) continue;
            // Tested before the record is read, so a list may hold exactly kOemMaxAddresses
            // entries, and one record more fails whatever it contains.
            if (kind.list.size() == kOemMaxAddresses) return fail(kind.tooMany);
            value = records.Take(kind.keyword, kAddressLimit);
            if (!value) return fail(kind.noLineEnd);
            kind.list.push_back(std::move(*value));
            found = true;
            break;
        }
    }
    // CC and BCC may be absent, but at least one TO record is required.
    if (file.to.empty()) return fail(kNoTo);

    if (!records.Next("SUBJECT,")) return fail(kNoSubject);
    value = records.Take("SUBJECT,", kSubjectLimit);
    if (!value) return fail(kSubjectNoLineEnd);
    file.subject = std::move(*value);

    if (!records.Next("BODY,")) return fail(kNoBody);
    value = records.TakeBody("BODY,");
    if (!value) return fail(kBodyNoEnd);
    file.body = std::move(*value);

    if (!records.Next("FILE,")) return fail(kNoFile);
    value = records.Take("FILE,", kFileLimit);
    if (!value) return fail(kFileNoLineEnd);
    file.fileName = std::move(*value);
    // The position now stands just after the FILE record's line end, which is where the data part
    // begins.
    file.dataOffset = records.Position();
    return check;
}

OemCheck<OemFtpFile> CheckOemFtpRecord(std::string_view head) {
    OemCheck<OemFtpFile> check;
    OemFtpFile& file = check.file;
    const auto fail = [&check](std::string_view problem) {
        check.problem = problem;
        return check;
    };

    const std::string_view first = head.substr(0, kFirstRecordSize);
    const std::size_t lineEnd = first.find(kLineEnd);
    // Without a line end the fields are still read from what there is, so an earlier missing field
    // gets its own text. The missing line end itself is reported by the file name step.
    const std::string_view record = lineEnd == std::string_view::npos ? first : first.substr(0, lineEnd);
    FieldReader fields(record);
    // Only the comma's place is checked here, not the word before it; ReadOemWay is what compares
    // the words.
    if (!fields.Take(5)) return fail(kNoFirstComma);   // "SETUP"
    if (!fields.Take(3)) return fail(kNoSecondComma);  // "FTP"

    // Last step of both forms. The line end is tested first because a name cut off by the 200
    // character limit would otherwise pass as complete, and because the data offset is computed
    // from it.
    const auto fileName = [&](std::string_view name) {
        if (lineEnd == std::string_view::npos || name.size() > kFtpFileNameLimit) return fail(kNoFileName);
        if (IsBlank(name)) return fail(kEmptyFileName);
        file.fileName = std::string(name);
        file.dataOffset = lineEnd + kLineEnd.size();
        return check;
    };

    if (fields.Rest().starts_with("DEFAUL")) {
        // The server fields are not examined: the file name follows the seventh comma of the record.
        file.useDefaultSetup = true;
        // Counting starts at the beginning of the record, so the commas after "SETUP" and "FTP"
        // are the first two: in "SETUP,FTP,DEFAULT,,,,,name" the seventh stands right before
        // "name". A further comma would become part of the name.
        std::size_t at = 0;
        for (int comma = 0; comma < 7; ++comma) {
            at = record.find(',', at);
            if (at == std::string_view::npos) return fail(kNoFileName);
            ++at;
        }
        return fileName(record.substr(at));
    }

    const std::optional<std::string_view> server = fields.Take(kServerLimit);
    if (!server) return fail(kNoServer);
    const std::optional<std::string_view> ip = fields.Take(kIpLimit);
    if (!ip) return fail(kNoIp);
    // Either field may be blank, but not both, since one of them has to give the server.
    if (IsBlank(*server) && IsBlank(*ip)) return fail(kNoServerNorIp);
    if (IsBlank(*server) && !IsDottedAddress(*ip)) return fail(kInvalidIp);
    file.serverName = std::string(TrimBlanks(*server));
    file.ipAddress = std::string(TrimBlanks(*ip));

    const std::optional<std::string_view> port = fields.Take(kPortLimit);
    if (!port) return fail(kNoPort);
    // The field has at most four characters, so the sum below cannot overflow. Blanks around the
    // number are dropped, but one between digits fails like a letter does.
    const std::string_view portText = TrimBlanks(*port);
    int portValue = 0;
    for (const char c : portText) {
        if (c < '0' || c > '9') return fail(kPortRange);
        portValue = portValue * 10 + (c - '0');
    }
    // "5000" passes and "5001" does not. A blank field never enters the loop and gives 0, the same
    // value as "0".
    if (portValue > 5000) return fail(kPortRange);
    file.port = portValue;

    const std::optional<std::string_view> path = fields.Take(kPathLimit);
    if (!path) return fail(kNoPath);
    // Taken as written, without trimming, and allowed to be empty.
    file.remotePath = std::string(*path);

    const std::optional<std::string_view> user = fields.Take(kUserLimit);
    if (!user) return fail(kNoUser);
    if (IsBlank(*user)) return fail(kEmptyUser);
    // Kept with any blanks around it, unlike the server name and the address; the password is
    // treated the same way.
    file.userName = std::string(*user);

    const std::optional<std::string_view> password = fields.Take(kPasswordLimit);
    if (!password) return fail(kNoPassword);
    if (IsBlank(*password)) return fail(kEmptyPassword);
    file.password = std::string(*password);

    // The name is everything after the password's comma, so it may contain commas itself.
    return fileName(fields.Rest());
}

// Replaces each "%s" with the path. The search goes on in the format behind the mark, never in the
// inserted path, so a "%s" within a file name stays as it is. With the format "a %s b" and the
// path "x" the result is "a x b".
std::string OemProblemText(std::string_view format, std::string_view path) {
    std::string text;
    for (std::size_t at = 0;;) {
        const std::size_t mark = format.find("%s", at);
        if (mark == std::string_view::npos) {
            text += format.substr(at);
            return text;
        }
        text += format.substr(at, mark - at);
        text += path;
        at = mark + 2;
    }
}

std::optional<std::string> ReadOemHead(const std::string& path) {
    // Never blocks: a FIFO or a device dropped into the folder must not stall the scan.
    platform::FileReadResult read = platform::ReadRegularFile(path, kOemHeadSize);
    // A file larger than the head size is no failure: the setup records stand at the start, and
    // the data part behind them may be of any length.
    if (read.status != platform::FileReadStatus::Read && read.status != platform::FileReadStatus::TooLarge) {
        return std::nullopt;
    }
    // The bytes are a member of a local, which a plain return would copy, so the move is spelled
    // out.
    return std::move(read.bytes);
}

}  // namespace comm
