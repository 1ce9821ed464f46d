#include "comm/oem/oem_transmit_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "platform/files.h"
#include "tests/support/store_fixture.h"

namespace comm {
namespace {

namespace fs = std::filesystem;

// Has two TO records while the summary line has room for three, so the third place comes out empty
// in the expected log line. The quotes around the body do not reach the log.
const std::string kValidEmail =
    "SETUP,EMAIL\r\nFROM,scale@site.test\r\nTO,clerk@site.test\r\nTO,office@site.test\r\nSUBJECT,Weigh list\r\n"
    "BODY,\"Today's list\"\r\nFILE,weigh.txt\r\nA,1\r\n";
// The field with 21 is the port; the failing FTP file further down puts 6000 in the same place.
const std::string kValidFtp = "SETUP,FTP,ftp.site.test,,21,/in,loader,pw,weigh.txt\r\nA,1\r\n";

class OemTransmitFolderTest : public ::testing::Test {
  protected:
    // Changes records that were read first, so the settings not named here keep their values. The
    // last test calls this a second time, by hand, after it has replaced the world.
    void SetUp() override {
        fs::create_directories(transmit_);
        fs::create_directories(status_);
        core::SetupRecord setup = world_->Settings().GetSetupRecord();
        core::SetText(setup.OemTransmitFolder, transmit_.c_str());
        core::SetText(setup.OemStatusFolder, status_.c_str());
        world_->Settings().UpdateSetupRecord(setup);
        // Without these e-mail settings a valid e-mail file would not be queued but reported as a
        // handheld problem.
        core::EmailSetupRecord email = world_->Settings().GetEmailSetupData();
        core::SetText(email.smtpServer, "mail.site.test");
        core::SetText(email.sendTo[0], "office@site.test");
        world_->Settings().UpdateEmailSetupData(email);
    }

    std::string Drop(const std::string& name, const std::string& text) {
        const std::string path = (fs::path(transmit_) / name).string();
        EXPECT_TRUE(platform::WriteFileAtomically(path, text));
        return path;
    }
    // The OEM status log lines without their time stamps.
    std::vector<std::string> StatusLines() const {
        std::vector<std::string> lines;
        std::istringstream in(platform::ReadWholeFile(status_ + "/oem status log.txt").value_or(""));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::size_t text = line.find("  ");  // after the time stamp
            lines.push_back(text == std::string::npos ? line : line.substr(text + 2));
        }
        return lines;
    }
    core::OutputQueue& Queue() { return world_->store->GetOutputQueue(); }
    std::vector<core::OutputMessage> Queued() {
        std::vector<core::OutputMessage> list;
        for (int i = 0; i < core::kOutputQueueSize; ++i) {
            const core::OutputMessage m = Queue().GetMessageOutQue(i);
            if (m.inUse == 1) list.push_back(m);
        }
        return list;
    }
    void Scan() {
        OemTransmitFolder folder(world_->diag, world_->clock, world_->Settings(), Queue(), rename_);
        folder.ScanOemTransmitFolder();
    }

    std::unique_ptr<testsupport::StoreFixture> world_ = std::make_unique<testsupport::StoreFixture>();
    RenameFunction rename_ = nullptr;
    const std::string transmit_ = world_->dir.File("transmit");
    const std::string status_ = world_->dir.File("status");
};

TEST_F(OemTransmitFolderTest, QueuesAValidEmailFileOnceAndSkipsItWhileQueued) {
    const std::string path = Drop("oem report.txt", kValidEmail);
    Drop("report.txt", kValidEmail);  // not an OEM transmit file name
    Scan();
    Scan();

    const std::vector<core::OutputMessage> queued = Queued();
    // One entry after two scans shows that the second scan found the file already queued.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].messageType, core::kMessageEmail);
    EXPECT_EQ(queued[0].emailKind, core::kEmailOemFile);
    EXPECT_EQ(queued[0].trackIndex, -1);
    EXPECT_EQ(core::TextOf(queued[0].fileToSend), path);
    EXPECT_EQ(core::TextOf(queued[0].sourceFileName), path);
    // The test does not advance the fixture's clock, so the stamp taken during the scan equals the
    // one taken here.
    EXPECT_EQ(queued[0].creationTime, platform::LocalStamp32(world_->clock));
    // One summary line: sender, the first three recipients, subject, body, file name.
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{
                                 "scale@site.test, clerk@site.test, office@site.test, , Weigh list, Today's list, "
                                 "weigh.txt"}));
    // The message holds the path and not the contents, so the file has to outlive the scan.
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(fs::exists(transmit_ + "/report.txt"));
}

TEST_F(OemTransmitFolderTest, QueuesAValidFtpFileAsType7) {
    const std::string path = Drop("oem1.txt", kValidFtp);
    Scan();
    Scan();
    const std::vector<core::OutputMessage> queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].messageType, core::kMessageOemFtp);
    EXPECT_EQ(core::TextOf(queued[0].fileToSend), path);
    // Unlike an e-mail file, a queued FTP file writes no summary line.
    EXPECT_TRUE(StatusLines().empty());
}

TEST_F(OemTransmitFolderTest, DeletesAFileThatNamesNoWayOfSending) {
    // The first record is a SETUP but asks for neither EMAIL nor FTP; the next file has no SETUP
    // at all. Each has its own message.
    const std::string fax = Drop("oem fax.txt", "SETUP,FAX,5551234\r\ndata");
    const std::string none = Drop("oem none.txt", "HELLO\r\n");
    Scan();
    EXPECT_FALSE(fs::exists(fax));
    EXPECT_FALSE(fs::exists(none));
    EXPECT_EQ(StatusLines(),
              (std::vector<std::string>{
                  "Error,\"" + fax + "\",\" missing \"EMAIL\" or \"FTP\" in first record of the OEM transmit file\"",
                  "Error,\"" + none + "\",\"missing \"SETUP\" in first record of OEM transmit file\""}));
    EXPECT_TRUE(Queued().empty());
}

TEST_F(OemTransmitFolderTest, MovesAFailingFileAsideAfterOneLogLine) {
    std::string eleven = "SETUP,EMAIL\r\nFROM,scale@site.test\r\n";
    for (int i = 0; i < 11; ++i) eleven += "TO,clerk@site.test\r\n";
    const std::string tooMany = Drop("oem11.txt", eleven + "SUBJECT,s\r\nBODY,\"b\"\r\nFILE,f.txt\r\n");
    // The other fields are well formed, so the port above 5,000 is what gets this file refused.
    const std::string port = Drop("oem port.txt", "SETUP,FTP,ftp.site.test,,6000,/in,loader,pw,weigh.txt\r\nA\r\n");
    Scan();
    // The first scan has moved both files away, so this one must add no further lines.
    Scan();

    // The port file comes first although it was dropped second: a blank sorts before the digit 1,
    // so "oem port.txt" precedes "oem11.txt".
    EXPECT_EQ(StatusLines(),
              (std::vector<std::string>{
                  "Error,\"" + port + "\",\"port number must be between 0 and 5,000 in OEM FTP transmit file\"",
                  "Error,\"" + tooMany + "\"\"to many \"TO\" records in the OEM Email transmit file\""}));
    EXPECT_FALSE(fs::exists(tooMany));
    EXPECT_FALSE(fs::exists(port));
    // The file is moved with its contents unchanged; only the name gains the "ERROR " prefix.
    EXPECT_EQ(platform::ReadWholeFile(status_ + "/ERROR oem11.txt").value_or(""),
              eleven + "SUBJECT,s\r\nBODY,\"b\"\r\nFILE,f.txt\r\n");
    EXPECT_TRUE(fs::exists(status_ + "/ERROR oem port.txt"));
    EXPECT_TRUE(Queued().empty());
}

TEST_F(OemTransmitFolderTest, WithoutAStatusFolderAFailingFileIsMovedAsideInPlace) {
    core::SetupRecord setup = world_->Settings().GetSetupRecord();
    core::SetText(setup.OemStatusFolder, "");
    world_->Settings().UpdateSetupRecord(setup);
    Drop("oem bad.txt", "SETUP,EMAIL\r\nTO,x@y\r\n");
    Scan();
    EXPECT_FALSE(fs::exists(transmit_ + "/oem bad.txt"));
    EXPECT_TRUE(fs::exists(transmit_ + "/ERROR oem bad.txt"));
}

// A status folder on another file system than the transmit folder (a card and the handheld's own memory).
int RenameAcrossFileSystems(const char*, const char*) { return EXDEV; }

// Another user may plant a link under the name a failing file is moved to; the move replaces the link and
// never writes through it, on one file system (a rename) and across two (a copy).
TEST_F(OemTransmitFolderTest, ALinkPlantedInTheStatusFolderIsReplacedNotWrittenThrough) {
    const struct {
        const char* name;
        RenameFunction rename;
    } cases[] = {{"one file system", nullptr}, {"two file systems", RenameAcrossFileSystems}};
    const std::string victim = world_->dir.File("clerk profile");
    const std::string bad = "SETUP,EMAIL\r\nTO,x@y\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rename_ = c.rename;
        ASSERT_TRUE(platform::WriteFileAtomically(victim, "precious"));
        const std::string target = status_ + "/ERROR oem bad.txt";
        fs::remove(target);
        fs::create_symlink(victim, target);
        const std::string path = Drop("oem bad.txt", bad);
        Scan();
        EXPECT_EQ(platform::ReadWholeFile(victim).value_or(""), "precious");
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(platform::ReadWholeFile(target).value_or(""), bad);
        EXPECT_FALSE(fs::exists(path));
        EXPECT_FALSE(world_->LogHasPart("Could not move OEM transmit file"));
    }
}

// Across file systems an old file under the name is replaced whole, and a copy that cannot be made leaves
// the transmit file where it was, with a line in the maintenance log.
TEST_F(OemTransmitFolderTest, AcrossFileSystemsTheMoveReplacesAnOldFileOrLeavesTheOriginal) {
    rename_ = RenameAcrossFileSystems;
    const std::string target = status_ + "/ERROR oem bad.txt";
    ASSERT_TRUE(platform::WriteFileAtomically(target, std::string(5000, 'o')));
    const std::string bad = "SETUP,EMAIL\r\nTO,x@y\r\n";
    std::string path = Drop("oem bad.txt", bad);
    Scan();
    EXPECT_EQ(platform::ReadWholeFile(target).value_or(""), bad);
    EXPECT_FALSE(fs::exists(path));

    fs::remove(target);
    fs::create_directory(target);  // nothing can be created under the name
    path = Drop("oem bad.txt", bad);
    Scan();
    EXPECT_EQ(platform::ReadWholeFile(path).value_or(""), bad);
    EXPECT_TRUE(world_->LogHas("Could not move OEM transmit file \"" + path + "\" to \"" + target + "\""));
}

TEST_F(OemTransmitFolderTest, HandheldProblemsGoToTheMaintenanceLogAndLeaveTheFile) {
    // No e-mail setup at all.
    core::EmailSetupRecord email{};
    // Everything else in the record is zero, so it has neither a server nor a recipient.
    email.port = 25;
    world_->Settings().UpdateEmailSetupData(email);
    const std::string path = Drop("oem1.txt", kValidEmail);
    Scan();
    EXPECT_TRUE(
        world_->LogHas("Email server information has not been entered in the handheld reader.  Cannot add "
                       "OEM email file \"" +
                       path + "\" to message queue"));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(Queued().empty());

    // A full queue.
    core::SetText(email.sendTo[0], "office@site.test");
    // Only the recipient is added and the server stays blank, yet the scan now gets as far as the
    // queue.
    world_->Settings().UpdateEmailSetupData(email);
    core::OutputMessage filler = core::EmptyOutputMessage();
    filler.messageType = core::kMessageHostFile;
    // A negative result would mean the message was not taken, so this proves that every slot is
    // filled before the scan.
    for (int i = 0; i < core::kOutputQueueSize; ++i) ASSERT_GE(Queue().AddOutMessage(filler), 0);
    Scan();
    EXPECT_TRUE(world_->LogHas("Message output queue full when adding OEM email file \"" + path + "\""));
    EXPECT_EQ(StatusLines().back(),
              "Error,\"" + path + "\",\"message output queue full when adding OEM email file \"" + path + "\"");
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(OemTransmitFolderTest, AFifoInTheFolderDoesNotStallTheScan) {
    const std::string fifo = transmit_ + "/oem pipe.txt";
    // Opening a FIFO for reading normally blocks until a writer opens it. No one writes here, so a
    // plain blocking open would hang the scan.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string path = Drop("oem report.txt", kValidEmail);
    Scan();
    EXPECT_TRUE(world_->LogHas("Could not open OEM transmit file \"" + fifo + "\""));
    // The regular file must still be queued after the FIFO has been given up.
    EXPECT_EQ(Queued().size(), 1u);
}

// The queue holds paths of up to 100 characters; a longer one cut to fit would name another file.
TEST_F(OemTransmitFolderTest, APathTooLongForTheQueueIsRefused) {
    const std::size_t folderPart = transmit_.size() + std::string("/oem .txt").size();
    // Keeps the unsigned subtractions below from wrapping around. With a transmit folder of 40
    // characters, folderPart is 49: a fill of 51 gives a path of exactly 100 characters, and 52
    // gives 101.
    ASSERT_LT(folderPart, 100u);
    const struct {
        std::size_t nameFill;
        bool queued;
    } cases[] = {{100 - folderPart, true}, {101 - folderPart, false}, {100, false}};
    // The cases share one queue that is never cleared, so the accepted path has to come first; its
    // entry is the one still counted in the refused cases.
    for (const auto& c : cases) {
        const std::string name = "oem " + std::string(c.nameFill, 'x') + ".txt";
        SCOPED_TRACE("a path of " + std::to_string(transmit_.size() + 1 + name.size()) + " characters");
        const std::string path = Drop(name, kValidEmail);
        Scan();
        const std::vector<core::OutputMessage> queued = Queued();
        if (c.queued) {
            ASSERT_EQ(queued.size(), 1u);
            EXPECT_EQ(core::TextOf(queued[0].fileToSend), path);
            EXPECT_TRUE(fs::exists(path));
        } else {
            EXPECT_EQ(queued.size(), 1u);  // only the one above
            EXPECT_FALSE(fs::exists(path));
            EXPECT_TRUE(fs::exists(status_ + "/ERROR " + name));
        }
    }
}

TEST_F(OemTransmitFolderTest, NothingHappensWhenTheEditionHasNoTransmitFolder) {
    core::OptionsRecord options = core::DefaultOptionsRecord();
    options.OemTransmitEnabled = 0;
    // The options are given to the store when it is built, so the world has to be replaced. The
    // two paths still name the first world's folders, and SetUp creates them again and enters them
    // in the new settings.
    world_ = std::make_unique<testsupport::StoreFixture>(options);
    SetUp();
    // With the folder enabled, a file without a SETUP record would be deleted and logged, so its
    // survival shows that no scan took place.
    const std::string path = Drop("oem1.txt", "garbage");
    Scan();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(StatusLines().empty());
}

}  // namespace
}  // namespace comm
