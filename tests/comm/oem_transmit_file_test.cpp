/*
 * Checks how an OEM transmit file is taken apart: ReadOemWay picks e-mail or FTP from the first
 * record, CheckOemEmailRecords and CheckOemFtpRecord return the fields or the text of the first
 * problem, and OemProblemText puts the path into such a text. The problem is empty when the
 * records are good, so tests assert that before they read the fields. The dataOffset among them
 * points into the checked text, to where the attached data begins. The input is a string built in
 * memory.
 */
#include "comm/oem/oem_transmit_file.h"

#include <gtest/gtest.h>

#include <string>

namespace comm {
namespace {

// A valid e-mail transmit file, record by record, so that each case can spoil one record.
struct EmailFile {
    std::string first = "SETUP,EMAIL\r\n";
    std::string from = "FROM,scale@site.test\r\n";
    std::string to = "TO,clerk@site.test\r\nTO,office@site.test\r\n";
    std::string subject = "SUBJECT,Weigh list\r\n";
    // The double quote right after the word two is followed by another one, not by CR LF, so it
    // belongs to the body; only the last one closes the record.
    std::string body = "BODY,\"Line one\r\nLine \"two\"\"\r\n";
    std::string file = "FILE,weigh list.txt\r\n";
    std::string data = "car,weight\r\nABCD 1,42\r\n";

    // The record order is fixed here, so cases put CC and BCC records into `to`, and an empty
    // member leaves its record out.
    std::string Text() const { return first + from + to + subject + body + file + data; }
};

std::string Repeat(const std::string& record, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += record;
    return text;
}

TEST(OemEmailFile, ReadsEveryRecordAndWhereTheAttachmentBegins) {
    EmailFile f;
    f.to = "TO,clerk@site.test\r\nCC,boss@site.test\r\nTO,office@site.test\r\nBCC,audit@site.test\r\n";
    const std::string text = f.Text();
    const OemCheck<OemEmailFile> check = CheckOemEmailRecords(text);
    ASSERT_TRUE(check.problem.empty()) << check.problem;
    EXPECT_EQ(check.file.from, "scale@site.test");
    EXPECT_EQ(check.file.to, (std::vector<std::string>{"clerk@site.test", "office@site.test"}));
    EXPECT_EQ(check.file.cc, (std::vector<std::string>{"boss@site.test"}));
    EXPECT_EQ(check.file.bcc, (std::vector<std::string>{"audit@site.test"}));
    EXPECT_EQ(check.file.subject, "Weigh list");
    // The body ends at the first double quote followed by CR LF; quotes and line breaks inside it stay.
    EXPECT_EQ(check.file.body, "Line one\r\nLine \"two\"");
    EXPECT_EQ(check.file.fileName, "weigh list.txt");
    // Holds only if dataOffset counts from the start of the whole text and lies just behind the
    // FILE record's CR LF.
    EXPECT_EQ(text.substr(check.file.dataOffset), f.data);
}

TEST(OemEmailFile, ReportsTheFirstProblemWithItsStatusText) {
    // One over the 40 characters that TakesRecordsAtTheirLimits accepts. Such a record is reported
    // as having no line end, not as too long.
    const std::string longAddress(41, 'a');
    // The texts are compared character for character, and their quoting and punctuation differ
    // from one to the next, so a change of wording must be made here too. The %s is still unfilled
    // at this stage. In the first case the 200 spaces keep the FROM record's CR LF far from the
    // start; close behind, it could pass for the first record's own.
    const struct {
        const char* name;
        void (*spoil)(EmailFile&, const std::string&);
        std::string_view text;
    } cases[] = {
        {"first record without line end",
         [](EmailFile& f, const std::string&) { f.first = "SETUP,EMAIL" + std::string(200, ' '); },
         "Error,\"%s\"\",no carriage return line find at the end of first record in the OEM Email transmit file\""},
        {"no FROM", [](EmailFile& f, const std::string&) { f.from = "FRM,x\r\n"; },
         "Error,\"%s\"\"could not find \"FROM\" record in the OEM Email transmit file\""},
        {"FROM too long for its line end", [](EmailFile& f, const std::string& a) { f.from = "FROM," + a + "\r\n"; },
         "Error,\"%s\",\"could not find carriage return line find at the end of \"FROM\" record in the OEM Email "
         "transmit file\""},
        {"TO too long for its line end", [](EmailFile& f, const std::string& a) { f.to = "TO," + a + "\r\n"; },
         "Error,\"%s\",\"could not find carriage return line find at the end of \"TO\" record in the OEM Email "
         "transmit file\""},
        {"no TO", [](EmailFile& f, const std::string&) { f.to = ""; },
         "Error,\"%s\",\"missing \"TO\" records in the OEM Email transmit file\""},
        {"only CC", [](EmailFile& f, const std::string&) { f.to = "CC,boss@site.test\r\n"; },
         "Error,\"%s\",\"missing \"TO\" records in the OEM Email transmit file\""},
        {"eleven TO", [](EmailFile& f, const std::string&) { f.to = Repeat("TO,a@site.test\r\n", 11); },
         "Error,\"%s\"\"to many \"TO\" records in the OEM Email transmit file\""},
        {"eleven CC",
         [](EmailFile& f, const std::string&) { f.to = "TO,a@site.test\r\n" + Repeat("CC,c@site.test\r\n", 11); },
         "Error,\"%s\",\"too many \"CC\" records in the OEM Email transmit file\""},
        {"eleven BCC",
         [](EmailFile& f, const std::string&) { f.to = "TO,a@site.test\r\n" + Repeat("BCC,b@site.test\r\n", 11); },
         "Error,\"%s\",\"too many \"BCC\" records in the OEM Email transmit file\""},
        {"CC too long", [](EmailFile& f, const std::string& a) { f.to = "TO,x@y\r\nCC," + a + "\r\n"; },
         "Error,\"%s\",\"could not find carriage return line feed at the end of \"CC\" record in the OEM Email "
         "transmit file\""},
        {"BCC too long", [](EmailFile& f, const std::string& a) { f.to = "TO,x@y\r\nBCC," + a + "\r\n"; },
         "Error,\"%s\",\"could not find carriage return line feed at the end of \"BCC\" record in the OEM Email "
         "transmit file\""},
        {"no SUBJECT", [](EmailFile& f, const std::string&) { f.subject = ""; },
         "Error,\"%s\"\"could not find \"SUBJECT\" record in the OEM Email transmit file\""},
        {"SUBJECT too long", [](EmailFile& f, const std::string& a) { f.subject = "SUBJECT," + a + "\r\n"; },
         "Error,\"%s\",\"could not find carriage return line find at the end of \"SUBJECT\" record in the OEM "
         "Email transmit file\""},
        {"no BODY", [](EmailFile& f, const std::string&) { f.body = ""; },
         "Error,\"%s\",\"could not find \"BODY\" record in the OEM Email transmit file\""},
        {"BODY without closing quote", [](EmailFile& f, const std::string&) { f.body = "BODY,\"open\r\n"; },
         "Error,\"%s\",\"could not find carriage return line find at the end of \"BODY\" record in the OEM Email "
         "transmit file\""},
        {"BODY over 800 characters",
         [](EmailFile& f, const std::string&) { f.body = "BODY,\"" + std::string(801, 'b') + "\"\r\n"; },
         "Error,\"%s\",\"could not find carriage return line find at the end of \"BODY\" record in the OEM Email "
         "transmit file\""},
        {"no FILE", [](EmailFile& f, const std::string&) { f.file = "NAME,x\r\n"; },
         "Error \"%s\" could not find \"FILE\" record in the OEM Email transmit file\""},
        {"FILE without line end",
         [](EmailFile& f, const std::string&) {
             // The data has to go as well: its first CR LF would otherwise end this record, giving
             // the file name weigh.txtcar,weight.
             f.file = "FILE,weigh.txt";
             f.data = "";
         },
         "Error,\"%s\",\"could not find carriage return line find at the end of \"FILE\" record in the OEM Email "
         "transmit file\""},
    };
    for (const auto& c : cases) {
        // A fresh valid file per case, so that one case's damage does not reach the next and the
        // spoiled record is the first problem met.
        EmailFile f;
        c.spoil(f, longAddress);
        EXPECT_EQ(CheckOemEmailRecords(f.Text()).problem, c.text) << c.name;
    }
}

// The accepting side of the limits: 40 characters for an address or the subject, ten TO records,
// 800 characters for the body and 254 for the file name. The cases above fail with 41, eleven and
// 801.
TEST(OemEmailFile, TakesRecordsAtTheirLimits) {
    EmailFile f;
    f.from = "FROM," + std::string(40, 'f') + "\r\n";
    f.to = Repeat("TO," + std::string(40, 't') + "\r\n", 10);
    f.subject = "SUBJECT," + std::string(40, 's') + "\r\n";
    f.body = "BODY,\"" + std::string(800, 'b') + "\"\r\n";
    f.file = "FILE," + std::string(254, 'n') + "\r\n";
    // The head comes to 13 + 47 + 10 * 45 + 50 + 809 + 261 = 1630 bytes, line ends included.
    // Should kOemHeadSize drop below that, the test stops here with the cause in plain view.
    ASSERT_LE(f.Text().size() - f.data.size(), kOemHeadSize);
    const OemCheck<OemEmailFile> check = CheckOemEmailRecords(f.Text());
    EXPECT_TRUE(check.problem.empty()) << check.problem;
    EXPECT_EQ(check.file.to.size(), 10u);
    EXPECT_EQ(check.file.body.size(), 800u);
}

TEST(OemTransmitFile, TellsTheWayOfSending) {
    EXPECT_EQ(ReadOemWay("SETUP,EMAIL\r\n"), OemWay::kEmail);
    EXPECT_EQ(ReadOemWay("SETUP,FTP,srv,,21,/,u,p,f\r\n"), OemWay::kFtp);
    EXPECT_EQ(ReadOemWay("SETUP,FAX,123\r\n"), OemWay::kMissingWay);
    // FTP without a comma behind it is not taken as a way of sending, though CheckOemFtpRecord,
    // given the same record, reports the missing second comma.
    EXPECT_EQ(ReadOemWay("SETUP,FTP\r\n"), OemWay::kMissingWay);
    // Upper and lower case count, and a wrong SETUP decides the result even though EMAIL is
    // spelled correctly.
    EXPECT_EQ(ReadOemWay("setup,EMAIL\r\n"), OemWay::kMissingSetup);
    EXPECT_EQ(ReadOemWay(""), OemWay::kMissingSetup);
}

TEST(OemFtpFile, ReadsTheFirstRecordFieldByField) {
    // The spaces around the IP address are dropped, while the one inside the file name stays.
    const std::string text = "SETUP,FTP,ftp.site.test, 10.1.2.3 ,2121,/in,loader,s3cret,weigh list.txt\r\nA,1\r\n";
    const OemCheck<OemFtpFile> check = CheckOemFtpRecord(text);
    ASSERT_TRUE(check.problem.empty()) << check.problem;
    EXPECT_FALSE(check.file.useDefaultSetup);
    EXPECT_EQ(check.file.serverName, "ftp.site.test");
    EXPECT_EQ(check.file.ipAddress, "10.1.2.3");
    EXPECT_EQ(check.file.port, 2121);
    EXPECT_EQ(check.file.remotePath, "/in");
    EXPECT_EQ(check.file.userName, "loader");
    EXPECT_EQ(check.file.password, "s3cret");
    EXPECT_EQ(check.file.fileName, "weigh list.txt");
    EXPECT_EQ(text.substr(check.file.dataOffset), "A,1\r\n");

    // DEFAULT in place of the server name lets the fields before the file name stay empty, but
    // their commas still count: the name is expected after the fifth comma behind DEFAULT, where a
    // full record has it after the sixth. With four commas, a case in the next test gets it
    // reported as missing.
    const OemCheck<OemFtpFile> byDefault = CheckOemFtpRecord("SETUP,FTP,DEFAULT,,,,,daily.txt\r\nB\r\n");
    ASSERT_TRUE(byDefault.problem.empty()) << byDefault.problem;
    EXPECT_TRUE(byDefault.file.useDefaultSetup);
    EXPECT_EQ(byDefault.file.fileName, "daily.txt");
}

TEST(OemFtpFile, ReportsTheFirstProblemWithItsStatusText) {
    // A field counts as missing when no comma follows it, so SETUP,FTP,srv,,21 lacks its port
    // number although 21 is there; a user name, password or file name that is present but blank
    // gets a text of its own. Server name and IP address may be blank singly, not together. A
    // server name of 41 characters also counts as missing, and a port out of range shares its text
    // with one that is not a number.
    const struct {
        std::string record;
        std::string_view text;
    } cases[] = {
        {"SETUPFTP\r\n", "Error,\"%s\",\"missing first comma in first record of the OEM FTP transmit file\""},
        {"SETUP,FTP\r\n", "Error,\"%s\",\"missing second comma in first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,ftp.site.test\r\n",
         "Error,\"%s\",\"missing server name in first record of the OEM FTP transmit file\""},
        {"SETUP,FTP," + std::string(41, 's') + ",,21,/,u,p,f\r\n",
         "Error,\"%s\",\"missing server name in first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,srv,10.1.2.3\r\n",
         "Error,\"%s\",\"missing IP address in first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,  ,   ,21,/,u,p,f\r\n",
         "Error,\"%s\",\"missing both server name and IP address in first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,,10.1.2,21,/,u,p,f\r\n",
         "Error,\"%s\",\"invalid IP address in first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,,10.1.2.256,21,/,u,p,f\r\n",
         "Error,\"%s\",\"invalid IP address in first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,srv,,21\r\n", "Error,\"%s\",\"missing port number in first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,srv,,6000,/,u,p,f\r\n",
         "Error,\"%s\",\"port number must be between 0 and 5,000 in OEM FTP transmit file\""},
        {"SETUP,FTP,srv,,2x,/,u,p,f\r\n",
         "Error,\"%s\",\"port number must be between 0 and 5,000 in OEM FTP transmit file\""},
        {"SETUP,FTP,srv,,21,/in\r\n",
         "Error,\"%s\",\"missing FTP path in the first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,srv,,21,/in,user\r\n",
         "Error,\"%s\",\"missing user name in the first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,srv,,21,/in, ,p,f\r\n",
         "Error,\"%s\",\"no user name in the first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,srv,,21,/in,user,pw\r\n",
         "Error,\"%s\",\"missing password in the first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,srv,,21,/in,user,,f\r\n",
         "Error,\"%s\",\"no password in the first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,srv,,21,/in,user,pw,file.txt",
         "Error,\"%s\",\"missing file name in the first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,srv,,21,/in,user,pw,  \r\n",
         "Error,\"%s\",\"no FTP file name in the first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,DEFAULT,,,,daily.txt\r\n",
         "Error,\"%s\",\"missing file name in the first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,DEFAULT,,,,,daily.txt",
         "Error,\"%s\",\"missing file name in the first record of the OEM FTP transmit file\""},
        {"SETUP,FTP,DEFAULT,,,,,\r\n",
         "Error,\"%s\",\"no FTP file name in the first record of the OEM FTP transmit file\""},
    };
    // The appended data has no CR LF, so a record without a line end stays without one: file.txt
    // becomes file.txtdata and is reported as missing. For the other records it lies behind the
    // line end.
    for (const auto& c : cases) EXPECT_EQ(CheckOemFtpRecord(c.record + "data").problem, c.text) << c.record;
}

TEST(OemTransmitFile, ProblemTextTakesThePathLiterally) {
    // Both %s of the text take the same path, while the %s inside the path stays as it is: what
    // has been filled in is not searched again.
    EXPECT_EQ(OemProblemText("Error,\"%s\",\"x \"%s\"", "/oem/100%s.txt"),
              "Error,\"/oem/100%s.txt\",\"x \"/oem/100%s.txt\"");
}

}  // namespace
}  // namespace comm
