#include "tags/intake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tags/intake_test_support.h"

namespace tags {
namespace {

using intaketest::Handler;
using intaketest::HandlerName;
using intaketest::IntakeRig;
using intaketest::MakeRead;
using intaketest::SixBitText;
using intaketest::TagBits;
using intaketest::VehicleBits;

constexpr const char* kStamp = "03/21/2025 09:05,";  // the tag data log's prefix at the rig's clock time

// A railcar built bit by bit: TTX 123456, right side, length 1443 dm (high 3 bits 2 at bits 94-96, low 9 bits
// 419 at bits 47-55), 4 axles (3 stored, bits 56-59 and 64), bearing code 5, platform code 9.
std::vector<std::uint8_t> RailcarBytes() {
    TagBits bits;
    bits.Set(0, 5, 19);                  // equipment group: railcar
    // The first letter counts from A = 0, the others from blank = 0 and A = 1. For T, T, X and
    // blank that is 19*19683 + 20*729 + 24*27 + 0 = 373977 + 14580 + 648 = 389205.
    bits.Set(7, 19, 389205);             // "TTX ": (20-1)*27^3 + 20*27^2 + 24*27 + 0
    bits.Set(26, 20, 123456);            // car number
    bits.Set(46, 1, 1);                  // side: right
    // The high part counts in steps of 512: 2*512 + 419 = 1443, the length shown in the log line.
    bits.Set(47, 9, 419).Set(94, 3, 2);  // length, split
    // Bits 60 to 63 are not part of the field, so its fifth bit lands at 64 and the next field
    // starts at 65. The stored 3 is logged as 4 axles.
    bits.Set(56, 5, 3);                  // axles - 1, across the gap
    bits.Set(65, 3, 5).Set(68, 4, 9);    // bearing and platform codes
    bits.Set(118, 6, 51);                // format code '3'
    return bits.SixBitBytes();
}

// Ends in "\r\n", which makes the dispatch test compare the complete log line rather than its
// start.
constexpr const char* kRailcarLine =
    "RAIL,\"51\",\"1\",\"19\",\"TTX \",\"123456\",\"Right\",\"1443\",\"4\",\"5\",\"9\"\r\n";

// Customer code 8 site tag: blanks at characters 7, 10 and 19.
std::vector<std::uint8_t> SaraBytes() { return SixBitText("ABCDEF GH IJKLMNOP Q"); }

// A transponder tag under customer code 7: format code 0.
std::vector<std::uint8_t> TransponderBytes() {
    // Nothing is set at bits 118 to 123, where the railcar has its format code, so that code reads
    // as 0.
    return TagBits().Set(0, 2, 1).Set(2, 3, 3).Set(5, 14, 100).Set(52, 8, 0x5a).SixBitBytes();
}

// One read under one customer code, with the decoder result, the handler and the log line it must
// lead to.
struct DispatchCase {
    const char* name;
    int customerCode;
    std::vector<std::uint8_t> bytes;
    int length;  // -1: the bytes' own length
    int result;
    Handler handler;
    // The "RAIL" line after the log's stamp: the whole line, or its start when it does not end in "\r\n";
    // nullptr when no line (and no forwarding) is expected.
    const char* railLine;
};

// The same bytes recur under several customer codes to show that the code steers the dispatch. The
// railcar goes to Car under 1 and 7 but to SiteVehicle under 12 and 15; the track tag TRK0001
// gives 200 and NotCar under 1, 203 and Ttc under 7, and 200 and SiteOther under 15.
std::vector<DispatchCase> DispatchCases() {
    return {
        {"railcar", 1, RailcarBytes(), -1, 0, Handler::Car, kRailcarLine},
        {"locomotive 51/5", 1, VehicleBits(5, "UP  ", 8012).SixBitBytes(), -1, 1, Handler::Car,
         "RAIL,\"51\",\"1\",\"5\",\"UP  \",\"8012\",\"Right\","},
        {"dynamic locomotive 37/5", 1, VehicleBits(5, "BNSF", 4321, 37).SixBitBytes(), -1, 4, Handler::Car,
         "RAIL,\"37\",\"1\",\"5\",\"BNSF\",\"4321\",\"Right\","},
        {"end-of-train device", 1, VehicleBits(6, "EOTX", 55).SixBitBytes(), -1, 3, Handler::NotCar,
         "RAIL,\"51\",\"1\",\"6\",\"EOTX\",\"55\","},
        {"container", 1, VehicleBits(10, "MSCU", 1234).SixBitBytes(), -1, 5, Handler::NotCar,
         "RAIL,\"51\",\"1\",\"10\",\"MSCU\",\"1234\","},
        {"non-revenue vehicle", 1, VehicleBits(14, "MOW ", 77).SixBitBytes(), -1, 6, Handler::Car,
         "RAIL,\"51\",\"1\",\"14\",\"MOW \",\"77\",\"Right\","},
        {"unknown format: ASCII", 1, VehicleBits(7, "ABCD", 1).SixBitBytes(), -1, 2, Handler::NotCar,
         "RAIL,\"0\",\"1\",\"7\","},
        {"unknown dynamic format of group 14 is still a vehicle", 1, VehicleBits(14, "MOW ", 77, 36).SixBitBytes(), -1,
         2, Handler::Car, "RAIL,\"0\",\"1\",\"14\","},
        {"short read: ASCII", 1, RailcarBytes(), 10, 2, Handler::NotCar, "RAIL,\"0\",\"-1\",\"-1\","},
        {"track tag", 1, SixBitText("TRK0001"), -1, 200, Handler::NotCar, nullptr},
        {"spot tag", 1, SixBitText("SPOT0001"), -1, 202, Handler::NotCar, nullptr},
        {"customer 7: transponder tag", 7, TransponderBytes(), -1, 203, Handler::Ttc, nullptr},
        {"customer 7: a track tag is a transponder tag", 7, SixBitText("TRK0001"), -1, 203, Handler::Ttc, nullptr},
        {"customer 7: railcar", 7, RailcarBytes(), -1, 0, Handler::Car, kRailcarLine},
        {"customer 8: site tag of group 99", 8, SaraBytes(), -1, 5, Handler::Car,
         "RAIL,\"0\",\"-1\",\"99\",\"ABCDEF\","},
        {"customer 12: railcar to the valve edition", 12, RailcarBytes(), -1, 0, Handler::SiteVehicle, kRailcarLine},
        {"customer 12: dynamic locomotive is another tag", 12, VehicleBits(5, "BNSF", 4321, 37).SixBitBytes(), -1, 4,
         Handler::SiteOther, "RAIL,\"37\","},
        {"customer 13: any format 51 tag is a vehicle tag", 13, VehicleBits(6, "EOTX", 55).SixBitBytes(), -1, 3,
         Handler::SiteVehicle, "RAIL,\"51\",\"1\",\"6\","},
        {"customer 13: ASCII tag", 13, VehicleBits(7, "ABCD", 1).SixBitBytes(), -1, 2, Handler::SiteOther,
         "RAIL,\"0\","},
        {"customer 15: railcar", 15, RailcarBytes(), -1, 0, Handler::SiteVehicle, kRailcarLine},
        {"customer 15: track tag", 15, SixBitText("TRK0001"), -1, 200, Handler::SiteOther, nullptr},
    };
}

TEST(IntakeDispatch, EachReadReachesExactlyOneHandlerAfterItsLineForwardingAndWakeUp) {
    for (const DispatchCase& c : DispatchCases()) {
        SCOPED_TRACE(c.name);
        IntakeRig rig({.customerCode = c.customerCode});
        RawTagRead read = MakeRead(c.bytes, 1742547000u);
        // Overrides the length that MakeRead set; the short read claims 10 bytes although the
        // whole tag is in the data.
        if (c.length >= 0) read.length = c.length;
        ASSERT_EQ(rig.queue.AddMessageRFComm(read), 0);

        rig.intake.CommExec();

        ASSERT_EQ(rig.handlers.calls.size(), 1u);
        const intaketest::HandlerCall& call = rig.handlers.calls[0];
        EXPECT_EQ(call.handler, c.handler) << "went to " << HandlerName(call.handler);
        EXPECT_EQ(call.result, c.result);
        // The handler noted this count when it was called, so 1 means the wake-up came first. The
        // count of 1 checked after the tick shows that no second one followed.
        EXPECT_EQ(call.powerRequests, 1) << "woken before the dispatch";
        ASSERT_FALSE(call.trace.empty());
        // The handler runs inside CommExec's trace entry; the empty list at the end of the case
        // shows that the entry was removed afterwards.
        EXPECT_EQ(call.trace[0], "CommExec");
        // The customer code is an argument of the two site handlers alone, so for the others there
        // is nothing to compare.
        if (c.handler == Handler::SiteVehicle || c.handler == Handler::SiteOther) {
            EXPECT_EQ(call.customerCode, c.customerCode);
        }

        const std::string log = rig.TagDataLog();
        if (c.railLine) {
            const std::string expected = std::string(kStamp) + c.railLine;
            if (expected.ends_with("\r\n")) {
                EXPECT_EQ(log, expected);
            } else {
                EXPECT_TRUE(log.starts_with(expected)) << log;
                EXPECT_TRUE(log.ends_with("\"\r\n")) << log;
                // The first line end must also be the last: in a log of 80 characters it has to be
                // found at 78.
                EXPECT_EQ(log.find("\r\n"), log.size() - 2) << "one line per read";
            }
            // The log as the handler saw it equals the log after the tick, so the line was
            // complete by then and nothing was added later.
            EXPECT_EQ(call.tagDataLog, log) << "the line is written before the handler runs";
            ASSERT_EQ(rig.forwarders.forwards.size(), 2u);
            EXPECT_TRUE(rig.forwarders.forwards[0].bluetooth) << "Bluetooth first";
            EXPECT_FALSE(rig.forwarders.forwards[1].bluetooth);
            for (const auto& f : rig.forwarders.forwards) {
                // Compares all bytes of the record, raw data included, so both forwarders must
                // have been given the very tag the handler got.
                EXPECT_EQ(std::memcmp(&f.tag, &call.tag, sizeof f.tag), 0);
            }
            EXPECT_EQ(call.forwards, 2) << "forwarded before the handler runs";
        } else {
            EXPECT_EQ(log, "") << "no line for track, spot and transponder tags";
            EXPECT_TRUE(rig.forwarders.forwards.empty());
        }

        EXPECT_EQ(rig.power.Requests(), 1);
        EXPECT_TRUE(rig.queue.Empty());
        EXPECT_EQ(rig.MaintLog(), "") << "no Data Trap";
        EXPECT_TRUE(rig.diagnostics.RecentFunctions().empty()) << "the trace is left";
    }
}

TEST(IntakeDispatch, VehicleTagRule) {
    struct RuleCase {
        int formatCode, group, customerCode;
        bool vehicle;
    };
    // Formats 51, 36 and 37 make a vehicle of groups 19 and 5, while format 41 does not. Group 14
    // counts even with format 0, and group 99 counts under customer code 8 but not under 1 or 7.
    const RuleCase cases[] = {
        {51, 19, 1, true},   {51, 5, 1, true},   {36, 19, 1, true},  {37, 5, 1, true},  {36, 5, 1, true},
        {37, 19, 1, true},   {41, 19, 1, false}, {0, 19, 1, false},  {51, 6, 1, false}, {51, 10, 1, false},
        {51, 14, 1, true},   {0, 14, 1, true},   {51, 99, 1, false}, {0, 99, 7, false}, {0, 99, 8, true},
        {51, 27, 18, false}, {51, 8, 18, false},
    };
    for (const RuleCase& c : cases) {
        // Zeroes the rest of the record, so the outcome rests on the format code, the group and
        // the customer code.
        core::DecodedTagRecord tag{};
        tag.formatCode = c.formatCode;
        tag.equipmentGroup = c.group;
        EXPECT_EQ(IsVehicleTag(tag, c.customerCode), c.vehicle)
            << "format " << c.formatCode << " group " << c.group << " customer " << c.customerCode;
    }
}

TEST(Intake, EmptyQueueOnlyEntersAndLeavesTheTrace) {
    IntakeRig rig;
    // Stands in for the caller: if CommExec returned early without leaving the trace, its name
    // would remain beside this one.
    rig.diagnostics.EnterFunction("TimerExec");
    rig.intake.CommExec();
    EXPECT_EQ(rig.diagnostics.RecentFunctions(), std::vector<std::string>{"TimerExec"});
    EXPECT_TRUE(rig.handlers.calls.empty());
    EXPECT_EQ(rig.power.Requests(), 0) << "no wake-up without a read";
    EXPECT_TRUE(rig.forwarders.forwards.empty());
    // Even an empty log file would fail this, so a tick without reads must not open a log for
    // writing.
    EXPECT_TRUE(std::filesystem::is_empty(rig.temp.Path())) << "no log line of any kind";
}

TEST(Intake, HandlesEveryWaitingReadOldestFirstWithOneReadTime) {
    IntakeRig rig;
    // The reads go in with times 300, 100 and 200. The returned slots 0, 1 and 2 follow the order
    // of adding, whereas the handlers must see them by read time.
    ASSERT_EQ(rig.queue.AddMessageRFComm(MakeRead(VehicleBits(19, "AAA ", 3).SixBitBytes(), 300)), 0);
    ASSERT_EQ(rig.queue.AddMessageRFComm(MakeRead(SixBitText("TRK0042"), 100)), 1);
    ASSERT_EQ(rig.queue.AddMessageRFComm(MakeRead(VehicleBits(19, "BBB ", 2).SixBitBytes(), 200)), 2);
    // Each handler call moves the clock on by 61 seconds, so a time taken anew for each read would
    // be 61 and 122 seconds late for the second and third.
    rig.handlers.during = [&] { rig.clock.AdvanceMs(61000); };  // a handler that holds the tick up

    rig.intake.CommExec();

    ASSERT_EQ(rig.handlers.calls.size(), 3u);
    EXPECT_EQ(rig.handlers.calls[0].read.readTime, 100u);
    EXPECT_EQ(rig.handlers.calls[1].read.readTime, 200u);
    EXPECT_EQ(rig.handlers.calls[2].read.readTime, 300u);
    for (const auto& call : rig.handlers.calls) {
        // This stamp is 09:05:03, the minute that kStamp shows.
        EXPECT_EQ(call.tagReadTime, 1742547903u) << "the time the call began, for every read of it";
    }
    EXPECT_EQ(rig.power.Requests(), 3) << "one wake-up per read";
    EXPECT_EQ(rig.forwarders.forwards.size(), 4u) << "two railcars, not the track tag";
    const std::string log = rig.TagDataLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    // BBB was added last but has the earlier read time of 200, so its line comes before the one
    // with 300.
    EXPECT_LT(log.find("\"BBB \""), log.find("\"AAA \"")) << log;
    EXPECT_TRUE(rig.queue.Empty());

    rig.intake.CommExec();  // nothing left
    EXPECT_EQ(rig.handlers.calls.size(), 3u);

    // Slot 0 is handed out again, since the two ticks before left the queue empty.
    ASSERT_EQ(rig.queue.AddMessageRFComm(MakeRead(RailcarBytes(), 400)), 0);
    rig.intake.CommExec();
    ASSERT_EQ(rig.handlers.calls.size(), 4u);
    // Three handler calls of 61 seconds each lie between the two stamps, 183 seconds in all.
    EXPECT_EQ(rig.handlers.calls[3].tagReadTime, 1742547903u + 3 * 61) << "taken afresh by the next call";
}

TEST(Intake, AFullQueueLosesTheHundredAndFirstReadAndOneTickEmptiesIt) {
    IntakeRig rig;
    for (int i = 0; i < kRawReadSlots; ++i) {
        ASSERT_EQ(rig.queue.AddMessageRFComm(MakeRead(VehicleBits(19, "TTX ", i).SixBitBytes(), 1000 + i)), i);
    }
    EXPECT_EQ(rig.queue.AddMessageRFComm(MakeRead(RailcarBytes(), 1)), std::nullopt);

    rig.intake.CommExec();

    EXPECT_TRUE(rig.queue.Empty());
    ASSERT_EQ(rig.handlers.calls.size(), static_cast<std::size_t>(kRawReadSlots));
    for (int i = 0; i < kRawReadSlots; ++i) {
        EXPECT_EQ(rig.handlers.calls[i].read.readTime, 1000u + i);
        EXPECT_EQ(rig.handlers.calls[i].handler, Handler::Car);
    }
    EXPECT_EQ(rig.power.Requests(), kRawReadSlots);
    EXPECT_EQ(rig.MaintLog(), "");
}

TEST(Intake, ReadsArrivingDuringTheCallAreTakenButAnEndlessStreamCannotHoldTheTick) {
    IntakeRig rig;
    ASSERT_EQ(rig.queue.AddMessageRFComm(MakeRead(RailcarBytes(), 10)), 0);
    // One read with time 10 is waiting and the handler adds those with times 11 to 160, which
    // makes 151 reads in total.
    std::uint32_t next = 11;
    // Every handler call sees one more read arrive, as if the reader never stopped (150 of them).
    rig.handlers.during = [&] {
        if (next <= 160) (void)rig.queue.AddMessageRFComm(MakeRead(RailcarBytes(), next++));
    };

    rig.intake.CommExec();

    EXPECT_EQ(rig.handlers.calls.size(), static_cast<std::size_t>(kRawReadSlots))
        << "the reads that arrived while it ran were taken in the same call, up to one queue's worth";
    // The first call handles times 10 to 109, and the last of these handler calls adds 110, which
    // stays behind. The second call takes 110 to 160, 51 reads, and so ends below its limit.
    EXPECT_EQ(rig.queue.Count(), 1) << "the latest arrival waits for the next tick";
    rig.intake.CommExec();
    EXPECT_EQ(rig.handlers.calls.size(), 151u);
    EXPECT_TRUE(rig.queue.Empty());
    for (std::size_t i = 0; i < rig.handlers.calls.size(); ++i) {
        EXPECT_EQ(rig.handlers.calls[i].read.readTime, 10u + i) << "each read once, in order";
    }
}

TEST(Intake, TheHandlersTagHoldsTheFirst150BytesOfTheRead) {
    IntakeRig rig;
    RawTagRead read = MakeRead(RailcarBytes());
    // The filler is non-zero and changes from byte to byte, so a copy that is cut short or shifted
    // does not compare equal.
    for (int i = 20; i < kRawReadDataSize; ++i) read.data[i] = static_cast<std::uint8_t>(0x30 + i % 40);
    read.length = 151;
    ASSERT_EQ(rig.queue.AddMessageRFComm(read), 0);

    rig.intake.CommExec();

    ASSERT_EQ(rig.handlers.calls.size(), 1u);
    const intaketest::HandlerCall& call = rig.handlers.calls[0];
    EXPECT_EQ(std::memcmp(call.tag.rawData, read.data, core::kTagRawDataSize), 0);
    // Leaves out the last byte, which the intake's side sets to zero as a terminator while the
    // read built here has filler there.
    EXPECT_EQ(std::memcmp(call.read.data, read.data, kRawReadDataSize - 1), 0);
    EXPECT_EQ(call.read.length, 151);
    EXPECT_EQ(call.handler, Handler::Car);
    // The filler behind the tag must not change the decoding, so the line is that of the bare
    // railcar.
    EXPECT_EQ(rig.TagDataLog(), std::string(kStamp) + kRailcarLine);
}

TEST(Intake, AReadWithABadLengthOrNoTerminatorIsHandledSafely) {
    struct LengthCase {
        const char* name;
        std::int32_t length;
        Handler handler;
    };
    const LengthCase cases[] = {
        {"negative length: too short to decode", -7, Handler::NotCar},
        {"length beyond the record: decoded from its data", 100000, Handler::Car},
        {"largest length", kRawReadDataSize, Handler::Car},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        IntakeRig rig;
        RawTagRead read = MakeRead(RailcarBytes());
        // Fills up to the very last byte, so the zero found there afterwards cannot come from the
        // read itself.
        for (int i = 20; i < kRawReadDataSize; ++i) read.data[i] = 0x21;  // no zero byte anywhere behind the tag
        read.length = c.length;
        // The queue accepts the odd lengths as they are; their effect shows when the read is
        // decoded.
        ASSERT_EQ(rig.queue.AddMessageRFComm(read), 0);

        rig.intake.CommExec();

        ASSERT_EQ(rig.handlers.calls.size(), 1u);
        EXPECT_EQ(rig.handlers.calls[0].handler, c.handler);
        EXPECT_EQ(rig.handlers.calls[0].read.data[kRawReadDataSize - 1], 0) << "the data stays zero-terminated";
        EXPECT_TRUE(rig.queue.Empty());
    }
}

TEST(Intake, ATagNotFilledByTheDecoderCarriesNothingOfThePreviousRead) {
    IntakeRig rig;
    // The railcar has the earlier read time and is handled first, so its decoded fields are what
    // could linger for the track tag.
    ASSERT_EQ(rig.queue.AddMessageRFComm(MakeRead(RailcarBytes(), 1)), 0);
    // A track tag delivered as plain text: recognised from the raw text, without a decoded record.
    std::vector<std::uint8_t> text(20, ' ');
    std::memcpy(text.data(), "TRK0007", 7);
    ASSERT_EQ(rig.queue.AddMessageRFComm(MakeRead(text, 2)), 1);

    rig.intake.CommExec();

    ASSERT_EQ(rig.handlers.calls.size(), 2u);
    const intaketest::HandlerCall& track = rig.handlers.calls[1];
    EXPECT_EQ(track.result, 200);
    EXPECT_EQ(track.handler, Handler::NotCar);
    // "TTX " and 51 are the railcar's initial and format code; either one here would mean the
    // record was reused without being cleared.
    EXPECT_NE(core::TextOf(track.tag.fieldText[0]), "TTX ");
    EXPECT_NE(track.tag.formatCode, 51);
    // The raw bytes are filled in even though the decoder left the record alone, so a handler can
    // still read the track tag's text.
    EXPECT_EQ(std::memcmp(track.tag.rawData, text.data(), text.size()), 0);
    EXPECT_EQ(rig.TagDataLog(), std::string(kStamp) + kRailcarLine) << "one line, for the railcar only";
}

TEST(Intake, NoDeviceServicesSkipsTheWakeUpButNotTheRead) {
    // The option is switched on for a vehicle tag and a spot tag, so both the logged and the
    // unlogged path are run without a wake-up.
    IntakeRig rig({.customerCode = 1, .noDeviceServices = 1});
    ASSERT_EQ(rig.queue.AddMessageRFComm(MakeRead(RailcarBytes())), 0);
    ASSERT_EQ(rig.queue.AddMessageRFComm(MakeRead(SixBitText("SPOT0003"))), 1);
    rig.intake.CommExec();
    ASSERT_EQ(rig.handlers.calls.size(), 2u);
    EXPECT_EQ(rig.power.Requests(), 0);
}

}  // namespace
}  // namespace tags
