#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "core/store/data_file_images.h"
#include "tests/app/json_reader.h"
#include "tests/support/store_fixture.h"
#include "tests/support/tool_runner.h"

namespace {

using core::SetText;
using jsontest::Parse;
using testsupport::PutInt32;
using testsupport::RunTool;
using testsupport::StoreFixture;

// A device folder with every data file: a track with two vehicles (one with a comment), a yard, a serial
// record, an FTP password and a host.
std::unique_ptr<StoreFixture> DeviceFolder() {
    auto f = std::make_unique<StoreFixture>(StoreFixture::Options(1, true));
    f->DefineTrack(0, "201");
    f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "Empty"), true);
    f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "Loaded"), true);
    EXPECT_EQ(f->Vehicles().SetCarComments(1, "door \"open\""), 1);
    core::FtpSetupRecord ftp = f->Settings().GetFTPSetupData(0);
    SetText(ftp.serverName, "ftp.yard.example");
    SetText(ftp.password, "s3cret");
    f->Settings().UpdateFTPSetupData(0, ftp);
    core::HostSetupRecord host = f->Settings().GetHostSetupData();
    SetText(host.serverIpAddress, "10.0.0.9");
    f->Settings().UpdateHostSetupData(host);
    core::YardRecord yard{};
    yard.inUse = 1;
    SetText(yard.name, "North");
    f->Tracks().UpdateYardData(0, yard, core::Saving::Later);
    core::SerialNumberRecord serial = core::SerialNumberTable::EmptyRecord();
    core::SerialNumberTable::SetSlot(serial, 0, "SN-1", core::kSerialSlotScanned, 1700000000);
    core::SerialNumberTable::SetSlot(serial, 2, "MAN \"7\"", core::kSerialSlotTyped, 0);
    f->store->GetSerialNumbers().UpdateSerialNumberData(1, serial);
    f->store->SaveAllFilesNow();
    f->Files().SaveSerialFile();
    return f;
}

// The output is parsed whatever status is expected, because a file refused for its content still
// yields a JSON object with an "error" member. A failed parse gives an empty value, so the
// caller's own checks fail too.
jsontest::Value Dump(const std::vector<std::string>& args, int expectedStatus = 0) {
    const testsupport::ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, expectedStatus) << run.err;
    const std::optional<jsontest::Value> value = Parse(run.out);
    EXPECT_TRUE(value.has_value()) << run.out.substr(0, 400);
    return value.value_or(jsontest::Value{});
}

TEST(ToolDumpTest, EveryDataFileIsShownRecordByRecord) {
    auto f = DeviceFolder();
    const std::string dir = f->dir.Path().string() + "/";

    const jsontest::Value railcar = Dump({"dump", dir + "railcar.ads"});
    EXPECT_EQ(railcar["schema"].number, 1);
    EXPECT_EQ(railcar["kind"].text, "railcar");
    EXPECT_EQ(railcar["version"].number, 7);
    EXPECT_EQ(railcar["vehicleCount"].number, 2);
    ASSERT_EQ(railcar["vehicles"].items.size(), 2u);
    EXPECT_EQ(railcar["vehicles"].items[1]["fields"]["status"].text, "Loaded");
    EXPECT_EQ(railcar["vehicles"].items[1]["commentsText"].text, "door \"open\"");
    EXPECT_EQ(railcar["vehicles"].items[0]["nextOnTrack"].number, 1);
    EXPECT_EQ(railcar["comments"].items[0]["text"].text, "door \"open\"");
    EXPECT_EQ(railcar["trackStatuses"]["records"].items[0]["lastVehicle"].number, 1);
    EXPECT_FALSE(railcar.Has("warnings"));

    const jsontest::Value option = Dump({"dump", dir + "option.ads"});
    EXPECT_EQ(option["version"].number, 44);
    EXPECT_EQ(option["tracks"]["inUse"].number, 2);  // "201" and the Phantom track
    EXPECT_EQ(option["tracks"]["records"].items[0]["name"].text, "201");
    EXPECT_EQ(option["ftpSetups"].items[0]["serverName"].text, "ftp.yard.example");
    EXPECT_EQ(option["ftpSetups"].items[0]["password"].text, "***");
    EXPECT_EQ(option["hostSetup"]["serverIpAddress"].text, "10.0.0.9");
    EXPECT_EQ(option["allTracks"]["name"].text, "All Tracks");
    EXPECT_EQ(option["spots"].items.size(), 2u);
    const jsontest::Value revealed = Dump({"dump", "--show-passwords", dir + "option.ads"});
    EXPECT_EQ(revealed["ftpSetups"].items[0]["password"].text, "s3cret");

    const jsontest::Value exchange = Dump({"dump", dir + "importsetup.ads"});
    EXPECT_EQ(exchange["kind"].text, "setup");
    EXPECT_EQ(exchange["size"].number, 152539);
    EXPECT_EQ(exchange["sections"].items.size(), 11u);
    EXPECT_EQ(exchange["hostSetup"]["serverIpAddress"].text, "10.0.0.9");
    EXPECT_EQ(exchange["ftpSetup1"]["password"].text, "***");

    const jsontest::Value yards = Dump({"dump", dir + "yardtrk.ads"});
    EXPECT_EQ(yards["yardCount"].number, 1);
    EXPECT_EQ(yards["yards"].items[0]["name"].text, "North");
    const jsontest::Value statuses = Dump({"dump", dir + "yardstatus.ads"});
    EXPECT_EQ(statuses["yardBlocks"].number, 1);

    const jsontest::Value serials = Dump({"dump", dir + "serialdata.ads"});
    EXPECT_EQ(serials["count"].number, 2);
    EXPECT_EQ(serials["notEmpty"].number, 1);
    EXPECT_EQ(serials["records"].items[0]["index"].number, 1);
    EXPECT_EQ(serials["records"].items[0]["bytes"].text.substr(0, 6), "010002");
    const jsontest::Value& numbers = serials["records"].items[0]["serialNumbers"];
    ASSERT_EQ(numbers.items.size(), 2u);
    EXPECT_EQ(numbers.items[0]["slot"].number, 0);
    EXPECT_EQ(numbers.items[0]["entry"].text, "scanned");
    EXPECT_EQ(numbers.items[0]["text"].text, "SN-1");
    EXPECT_EQ(numbers.items[0]["readTime"].number, 1700000000);
    EXPECT_TRUE(numbers.items[0].Has("readTimeText"));
    EXPECT_EQ(numbers.items[1]["slot"].number, 2);
    EXPECT_EQ(numbers.items[1]["used"].number, 2);
    EXPECT_EQ(numbers.items[1]["entry"].text, "typed");
    EXPECT_EQ(numbers.items[1]["text"].text, "MAN \"7\"");
    EXPECT_FALSE(numbers.items[1].Has("readTimeText"));
}

TEST(ToolDumpTest, TheOutputQueueAndTheMessageHistoryAreShown) {
    auto f = DeviceFolder();
    core::OutputQueue& queue = f->store->GetOutputQueue();
    core::OutputMessage mail = core::EmptyOutputMessage();
    mail.messageType = core::kMessageEmail;
    SetText(mail.fileToSend, "KVT T94 201 0001.txt");
    mail.trackIndex = 0;
    core::OutputMessage host = core::EmptyOutputMessage();
    host.messageType = core::kMessageHostFile;
    SetText(host.fileToSend, "KVT TEXT EDI 201 0002.txt");
    ASSERT_EQ(queue.AddOutMessage(mail), 0);
    ASSERT_EQ(queue.AddOutMessage(host), 1);
    // The e-mail was sent: it leaves the queue and stays in the history with its time.
    queue.UpdateMessageStatusTimeSent(0, core::MessageEnd::Sent);
    queue.RemoveOutMessage(0);
    ASSERT_TRUE(f->store->CheckpointFiles().ok());

    const jsontest::Value dump = Dump({"dump", f->dir.File("outqueue.ads")});
    EXPECT_EQ(dump["kind"].text, "outqueue");
    EXPECT_EQ(dump["messageCount"].number, 1);
    ASSERT_EQ(dump["messages"].items.size(), 1u);
    const jsontest::Value& waiting = dump["messages"].items[0];
    EXPECT_EQ(waiting["index"].number, 1);
    EXPECT_EQ(waiting["typeName"].text, "hostFile");
    EXPECT_EQ(waiting["fileToSend"].text, "KVT TEXT EDI 201 0002.txt");
    EXPECT_EQ(waiting["trackIndex"].number, -1);
    ASSERT_EQ(dump["history"].items.size(), 2u);
    const jsontest::Value& newest = dump["history"].items[0];
    const jsontest::Value& sent = dump["history"].items[1];
    EXPECT_EQ(newest["fileToSend"].text, "KVT TEXT EDI 201 0002.txt");
    EXPECT_EQ(newest["sentTime"].number, 0) << "still waiting";
    EXPECT_EQ(sent["typeName"].text, "email");
    EXPECT_EQ(sent["trackIndex"].number, 0);
    EXPECT_NE(sent["sentTime"].number, 0);
    EXPECT_FALSE(sent["deleted"].boolean);
    // The kind by option too, and a cut file is reported.
    EXPECT_EQ(Dump({"dump", "--type", "outqueue", f->dir.File("outqueue.ads")})["messageCount"].number, 1);
    f->Write("outqueue.ads", f->Read("outqueue.ads").substr(0, 10));
    EXPECT_TRUE(Dump({"dump", f->dir.File("outqueue.ads")}, 1).Has("error"));
}

// A file is shown as the device would load it: with the changes its folder's journal holds, in the folder
// itself or in a copy of it, and the dump writes nothing into the folder.
TEST(ToolDumpTest, AFileIsShownWithTheChangesOfItsFoldersJournal) {
    auto f = DeviceFolder();
    const auto vehicles = [](const std::string& path) {
        const jsontest::Value dump = Dump({"dump", path});
        return std::make_pair(static_cast<int>(dump["vehicleCount"].number),
                              dump.Has("journalChanges") ? static_cast<int>(dump["journalChanges"].number) : 0);
    };
    const std::string railcar = f->dir.File("railcar.ads");
    EXPECT_FALSE(std::filesystem::exists(railcar)) << "no quit yet: the journal alone holds the vehicles";
    EXPECT_EQ(vehicles(railcar).first, 2);
    EXPECT_GT(vehicles(railcar).second, 0);

    ASSERT_TRUE(f->store->CheckpointFiles().ok());
    EXPECT_EQ(vehicles(railcar), std::make_pair(2, 0));
    f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "Third"), true);
    EXPECT_EQ(vehicles(railcar), std::make_pair(3, 1));

    testsupport::TempFolder copy;
    for (const auto& entry : std::filesystem::directory_iterator(f->dir.Path())) {
        std::filesystem::copy(entry.path(), copy.Path() / entry.path().filename());
    }
    EXPECT_EQ(vehicles(copy.File("railcar.ads")), std::make_pair(3, 1));
    const std::string journal = copy.Read("journal.ads");
    const std::string disk = copy.Read("railcar.ads");
    (void)vehicles(copy.File("railcar.ads"));
    EXPECT_EQ(copy.Read("journal.ads"), journal);
    EXPECT_EQ(copy.Read("railcar.ads"), disk);
}

TEST(ToolDumpTest, TheKindComesFromTheNameOrTheTypeOption) {
    auto f = DeviceFolder();
    ASSERT_TRUE(f->store->CheckpointFiles().ok());  // the files alone hold the device's state, as after a quit
    const std::string copy = f->dir.File("backup.bin");
    std::filesystem::copy_file(f->dir.File("railcar.ads"), copy);
    const testsupport::ToolRun unknown = RunTool({"dump", copy});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--type"), std::string::npos);
    EXPECT_EQ(Dump({"dump", "--type", "railcar", copy})["vehicleCount"].number, 2);
    std::filesystem::copy_file(f->dir.File("importsetup.ads"), f->dir.File("EXPORTSETUP.ADS"));
    EXPECT_EQ(Dump({"dump", f->dir.File("EXPORTSETUP.ADS")})["kind"].text, "setup");
    EXPECT_EQ(RunTool({"dump", "--type", "nonsense", copy}).status, 2);
    EXPECT_EQ(RunTool({"dump", f->dir.File("missing.ads"), "--type", "option"}).status, 1);
    EXPECT_EQ(RunTool({"dump"}).status, 2);
}

TEST(ToolDumpTest, AFileOfTheWrongVersionOrSizeIsReported) {
    auto f = DeviceFolder();
    std::string railcar = f->Read("railcar.ads");
    std::string older = railcar;
    PutInt32(older, 0, 6);
    f->Write("railcar.ads", older);
    jsontest::Value v = Dump({"dump", f->dir.File("railcar.ads")}, 1);
    EXPECT_EQ(v["error"].text, "Trying to read older version of railcar.ads");
    EXPECT_FALSE(v.Has("vehicles"));

    f->Write("railcar.ads", railcar.substr(0, 4 + 10400 + 4 + 932 + 100));
    v = Dump({"dump", f->dir.File("railcar.ads")});
    ASSERT_TRUE(v.Has("warnings"));
    EXPECT_NE(v["warnings"].items[0].text.find("ends inside the vehicle records"), std::string::npos);
    EXPECT_EQ(v["vehiclesRead"].number, 1);

    std::string counted = railcar;
    PutInt32(counted, 4 + 10400, 5000);
    f->Write("railcar.ads", counted);
    v = Dump({"dump", f->dir.File("railcar.ads")});
    EXPECT_EQ(v["warnings"].items[0].text, "railcar.ads: vehicle count 5000 clamped to 2000");

    const std::string exchange = f->Read("importsetup.ads");
    f->Write("exportsetup.ads", exchange.substr(0, 130000));
    v = Dump({"dump", f->dir.File("exportsetup.ads")}, 1);
    EXPECT_EQ(v["error"].text, "Error in exportsetup.ads setup file - txt010");
    EXPECT_TRUE(v.Has("spots"));
    EXPECT_FALSE(v.Has("barcodeTexts"));

    f->Write("option.ads", std::string("\x2D\0\0\0", 4) + std::string(100, 'x'));
    v = Dump({"dump", f->dir.File("option.ads")}, 1);
    EXPECT_EQ(v["version"].number, 45);
    EXPECT_EQ(v["error"].text, "Trying to read newer version of option.ads");
}

TEST(ToolDumpTest, WhatIsNoFileToReadIsRefusedAndOfAnEndlessFileOnlyTheLargestIsShown) {
    auto f = DeviceFolder();
    const std::string fifo = f->dir.File("fifo.ads");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", f->dir.File("zero.ads"));
    std::filesystem::create_symlink("loop.ads", f->dir.File("loop.ads"));
    const struct {
        std::string path;
        const char* message;
    } refused[] = {
        {fifo, "fifo.ads: not a regular file"},  // a FIFO would block the dump for ever
        {f->dir.File("zero.ads"), "zero.ads: not a regular file"},
        {f->dir.File("loop.ads"), "loop.ads: Too many levels of symbolic links"},
        {f->dir.File("none.ads"), "none.ads: No such file or directory"},
    };
    for (const auto& c : refused) {
        const testsupport::ToolRun run = RunTool({"dump", "--type", "railcar", c.path});
        EXPECT_EQ(run.status, 1) << c.path;
        EXPECT_EQ(run.out, "") << c.path;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }

    const std::string railcar = f->Read("railcar.ads");
    const std::size_t size = core::kRailCarFileLargest + 5000;
    f->Write("railcar.ads", railcar + std::string(size - railcar.size(), 'x'));
    const jsontest::Value v = Dump({"dump", f->dir.File("railcar.ads")});
    EXPECT_EQ(v["size"].number, static_cast<std::int64_t>(size));
    EXPECT_EQ(v["vehicleCount"].number, 2);
    ASSERT_TRUE(v.Has("warnings"));
    EXPECT_EQ(v["warnings"].items[0].text, "the file is larger than any valid file of its kind (" +
                                               std::to_string(size) + " bytes); only its first " +
                                               std::to_string(core::kRailCarFileLargest) + " bytes were read");
}

TEST(ToolDumpTest, GarbageOfAnyKindNeverCrashesTheDump) {
    testsupport::TempFolder dir;
    std::mt19937 rng(77);
    const char* const names[] = {"option.ads",     "railcar.ads",    "yardtrk.ads",
                                 "yardstatus.ads", "serialdata.ads", "importsetup.ads"};
    const std::int32_t versions[] = {44, 7, 0, 0, 1, 44};
    for (int round = 0; round < 6; ++round) {
        for (int k = 0; k < 6; ++k) {
            std::string bytes(rng() % 200000, '\0');
            for (char& b : bytes) b = static_cast<char>(rng() & 0xFF);
            if (bytes.size() >= 4) PutInt32(bytes, 0, versions[k]);
            ASSERT_TRUE(platform::WriteFileAtomically(dir.File(names[k]), bytes, 0600));
            const testsupport::ToolRun run = RunTool({"dump", dir.File(names[k])});
            EXPECT_TRUE(run.status == 0 || run.status == 1) << names[k];
            EXPECT_TRUE(Parse(run.out).has_value()) << names[k];
        }
    }
}

}  // namespace
