// Vehicle tags on one active track: repeat reads, the dynamic locomotive frames, tags that are no vehicle,
// and the vehicle file across a restart. Through scripts run by the built aei-reader.
#include <gtest/gtest.h>

#include "tests/app/reader_test_support.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;
using readertest::StateVehicle;
using readertest::TrackTag;

const jsontest::Value& OnlyVehicle(const jsontest::Value& state, const std::string& track, const std::string& id) {
    static const jsontest::Value none;
    const jsontest::Value* t = readertest::FindTrack(state, track);
    if (t == nullptr) return none;
    for (const jsontest::Value& v : (*t)["vehicles"].items) {
        if (v["vehicleId"].text == id) return v;
    }
    ADD_FAILURE() << id << " is not on " << track;
    return none;
}

TEST(ReaderVehiclesTest, TheSameTagThreeTimesStoresTwiceAndThenOnlyShowsTheVehicle) {
    ReaderSession session;
    const std::string first = readertest::Railcar("GATX", 2001);
    const std::string repeated = readertest::Railcar("GATX", 2002);
    const ReaderRun run = session.RunScript("read " + TrackTag('N', 5, "201") + "\n" +  //
                                            "read " + first + "\nwait 5\n" +            //
                                            "read " + repeated + "\nstate\nwait 5\n" +  // stored
                                            "read " + repeated + "\nstate\nwait 5\n" +  // stored again
                                            "read " + repeated + "\nstate\n");          // only shown
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.Of("state");
    ASSERT_EQ(states.size(), 3u);
    const std::vector<StateVehicle> expected = {{"GATX2001", 1, -1}, {"GATX2002", 2, -1}};
    std::vector<std::int64_t> times;
    for (const jsontest::Value& state : states) {
        EXPECT_EQ(readertest::VehiclesOf(state, "201"), expected);
        EXPECT_EQ(state["vehicleCount"].number, 2);  // the earlier record is replaced, never doubled
        EXPECT_EQ(state["displayedVehicle"]["vehicleId"].text, "GATX2002");
        times.push_back(OnlyVehicle(state, "201", "GATX2002")["recordTime"].number);
    }
    EXPECT_EQ(times[1] - times[0], 5) << "the second read stores the vehicle again with its new read time";
    EXPECT_EQ(times[2], times[1]) << "the third read stores nothing";
    // Every read is logged and beeps, the repeat too.
    EXPECT_EQ(readertest::LinesWith(session.ReadData("tag data.txt"), "RAIL,").size(), 4u);
    std::size_t beeps = 0;
    for (const auto& sound : run.Of("sound")) beeps += sound["name"].text == "\\WINDOWS\\voicebeep.WAV" ? 1 : 0;
    EXPECT_EQ(beeps, 4u);
}

TEST(ReaderVehiclesTest, AVehicleReadAgainLaterMovesToTheEndOfTheTrack) {
    ReaderSession session;
    const std::string a = readertest::Railcar("UP", 1);
    const std::string b = readertest::Railcar("UP", 2);
    const ReaderRun run = session.RunScript("read " + TrackTag('W', 20, "301") + "\nread " + a + "\nwait 3\nread " + b +
                                            "\nwait 3\nread " + a + "\nstate\n");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(readertest::VehiclesOf(run.LastState(), "301"),
              (std::vector<StateVehicle>{{"UP  2", 1, -1}, {"UP  1", 2, -1}}));
}

TEST(ReaderVehiclesTest, ADynamicLocomotiveKeepsTheFieldsOnlyTheOtherFrameCarries) {
    const std::string frame1 = readertest::EncodedTag(
        {"--format", "Locomotive Dynamic", "Frame=1", "Equipment Initial=CSX", "Locomotive Number=5001", "Side=Left",
         "Length=70", "Axles=6", "Kilowatt Hours=1200", "Communication Fault=0", "Low Battery=0"});
    const std::string frame2 =
        readertest::EncodedTag({"--format", "Locomotive Dynamic", "Frame=2", "Equipment Initial=CSX",
                                "Locomotive Number=5001", "Side=Right", "Communication Fault=1", "Low Battery=1"});
    ReaderSession session;
    const ReaderRun run = session.RunScript("read " + TrackTag('N', 5, "201") + "\nread " + frame1 + "\nwait 2\nread " +
                                            frame2 + "\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const jsontest::Value state = run.LastState();
    ASSERT_EQ(readertest::VehiclesOf(state, "201"), (std::vector<StateVehicle>{{"CSX 5001", 1, -1}}));
    const std::vector<std::string> fields = jsontest::Texts(OnlyVehicle(state, "201", "CSX 5001")["fieldText"]);
    ASSERT_EQ(fields.size(), 14u);
    // Fields of both frames come from frame 2 ...
    EXPECT_EQ(fields[2], "Right");  // Side
    EXPECT_EQ(fields[10], "1");     // Communication Fault
    EXPECT_EQ(fields[13], "1");     // Low Battery
    // ... the ones only frame 1 carries keep frame 1's values.
    EXPECT_EQ(fields[3], "70");    // Length
    EXPECT_EQ(fields[4], "6");     // Axles
    EXPECT_EQ(fields[8], "1200");  // Kilowatt Hours
    EXPECT_EQ(state["vehicleCount"].number, 1);
}

TEST(ReaderVehiclesTest, TagsThatAreNoVehicleAreStoredOnNoTrack) {
    ReaderSession session;
    const std::string eot =
        readertest::EncodedTag({"--format", "EOT Device", "Equipment Initial=UP", "EOT Number=1234"});
    const ReaderRun run = session.RunScript("read " + TrackTag('N', 5, "201") + "\nread " +
                                            readertest::Locomotive("BNSF", 4721) + "\nread " + eot + "\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const jsontest::Value state = run.LastState();
    // The locomotive is a vehicle of the track; the end-of-train device is kept but on no track.
    EXPECT_EQ(readertest::VehiclesOf(state, "201"), (std::vector<StateVehicle>{{"BNSF4721", 1, -1}}));
    EXPECT_EQ(state["vehicleCount"].number, 2);
    EXPECT_EQ(state["displayedVehicle"]["equipmentGroup"].number, 6);
    EXPECT_EQ(state["displayedVehicle"]["track"].text, "");
    const auto sounds = run.Of("sound");
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[1]["name"].text, "\\WINDOWS\\voicebeep.WAV");   // the locomotive
    EXPECT_EQ(sounds[2]["name"].text, "\\WINDOWS\\voicebeepS.WAV");  // the device
    EXPECT_EQ(readertest::LinesWith(session.ReadData("tag data.txt"), "RAIL,").size(), 2u);
}

TEST(ReaderVehiclesTest, TheVehicleFileBringsTheTracksBackAfterARestart) {
    ReaderSession session;
    std::string script = "read " + TrackTag('E', 1, "401") + "\n";
    for (int n = 1; n <= 5; ++n) script += "read " + readertest::Railcar("TTX", 100 + n) + "\n";
    script += "state\nquit\n";
    const ReaderRun first = session.RunScript(script);
    ASSERT_EQ(first.status, 0);
    const std::vector<StateVehicle> before = readertest::VehiclesOf(first.LastState(), "401");
    ASSERT_EQ(before.size(), 5u);

    const ReaderRun second = session.RunScript("state\n");
    const jsontest::Value state = second.LastState();
    EXPECT_EQ(readertest::VehiclesOf(state, "401"), before);
    EXPECT_EQ(state["vehicleCount"].number, 5);
    // A restart runs no track inventory: a vehicle read now is on no track.
    const ReaderRun third = session.RunScript("read " + readertest::Railcar("TTX", 200) + "\nstate\n");
    const jsontest::Value after = third.LastState();
    EXPECT_EQ(readertest::VehiclesOf(after, "401"), before);
    EXPECT_EQ(after["vehicleCount"].number, 6);
    EXPECT_EQ(after["displayedVehicle"]["track"].text, "");
}

TEST(ReaderVehiclesTest, DamagedAndForeignTagsAreHandledWithoutHarm) {
    ReaderSession session;
    // Bytes no six-bit reader would give, a one-byte read, and a read longer than the queue keeps.
    const ReaderRun run = session.RunScript(
        "read " + TrackTag('N', 5, "201") +
        "\nread hex:FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\nread hex:00\nread hex:" + std::string(400, '1') +
        "\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.Of("error").empty());
    EXPECT_TRUE(run.Of("warning").empty());
    const jsontest::Value state = run.LastState();
    EXPECT_EQ(state["vehicleCount"].number, 3);
    // The reader's hex line shows the first 20 bytes of each read, the long one too.
    const auto lines = readertest::LinesWith(session.ReadData("comm log.txt"), "R (RF Reader)  ");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_NE(lines[1].find(" FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"), std::string::npos);
    EXPECT_NE(lines[2].find(" 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"), std::string::npos);
    EXPECT_NE(lines[3].find(" 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11"), std::string::npos);
}

}  // namespace
