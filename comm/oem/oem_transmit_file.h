#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comm {

// The layout of the transmit files that other programs drop into the OEM transmit folder. Records end with
// CR LF; the first is "SETUP," followed by "EMAIL" or "FTP,". Everything after the last record is the file
// to send.
//
// E-mail form: "FROM,", then 1 to 10 "TO," records with up to 10 "CC," and up to 10 "BCC," records among
// them, then "SUBJECT,", "BODY," (a text in double quotes that may span lines and ends at the first double
// quote followed by CR LF) and "FILE," (the name the attachment is sent under). FTP form: the first record
// is "SETUP,FTP,server,ip,port,path,user,password,file name" (or "SETUP,FTP,DEFAULT..." with the file name
// after the seventh comma, to send with the first FTP setup) and the data follows that first record.

// How much of a transmit file the checks read: every record at its size limit fits.
inline constexpr std::size_t kOemHeadSize = 4096;
inline constexpr std::size_t kOemMaxAddresses = 10;

enum class OemWay { kMissingSetup, kMissingWay, kEmail, kFtp };

// The way of sending the first record names.
OemWay ReadOemWay(std::string_view head);

struct OemEmailFile {
    std::string from;
    std::vector<std::string> to;   // 1 to 10
    std::vector<std::string> cc;   // up to 10
    std::vector<std::string> bcc;  // up to 10
    std::string subject;
    std::string body;  // the BODY text without its double quotes
    std::string fileName;
    std::size_t dataOffset = 0;  // where the attachment's bytes begin in the file
};

struct OemFtpFile {
    bool useDefaultSetup = false;  // "DEFAUL..." in place of the server: FTP setup 0 gives the server values
    std::string serverName;
    std::string ipAddress;
    int port = 0;  // 0 when the field is empty
    std::string remotePath;
    std::string userName;
    std::string password;
    std::string fileName;
    std::size_t dataOffset = 0;  // where the data to upload begins (after the first record)
};

// A check gives either the file's parts or its first problem: a status log text with "%s" for the path.
template <typename T>
struct OemCheck {
    std::string_view problem;  // empty when the file passed
    T file;
};

// The checks of an e-mail file, in record order, on the first kOemHeadSize bytes (or the whole file).
OemCheck<OemEmailFile> CheckOemEmailRecords(std::string_view head);
// The checks of the first record of an FTP file, field by field.
OemCheck<OemFtpFile> CheckOemFtpRecord(std::string_view head);

// The problem text with the path in place of each "%s" (never a printf format: a path may hold "%").
std::string OemProblemText(std::string_view format, std::string_view path);

// The first kOemHeadSize bytes of a file; nothing when it cannot be opened.
std::optional<std::string> ReadOemHead(const std::string& path);

// Texts of the first-record checks that delete the file.
inline constexpr std::string_view kOemMissingSetup =
    "Error,\"%s\",\"missing \"SETUP\" in first record of OEM transmit file\"";
inline constexpr std::string_view kOemMissingWay =
    "Error,\"%s\",\" missing \"EMAIL\" or \"FTP\" in first record of the OEM transmit file\"";

}  // namespace comm
