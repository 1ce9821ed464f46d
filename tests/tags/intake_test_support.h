#pragma once

// A tag intake wired to real parts (queue, format table, decoder, logs in a temp folder) with recording
// handlers and forwarders, and a builder for the bits of an AEI tag.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/housekeeping/device_waker.h"
#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "platform/power.h"
#include "tags/intake.h"
#include "tags/intake_ports.h"
#include "tags/raw_read_queue.h"
#include "tags/tag_decoder.h"
#include "tags/tag_format.h"
#include "tests/support/recording_power.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"
#include "tests/tags/tag_test_support.h"

namespace intaketest {

using tags::Intake;
using tags::kRawReadDataSize;
using tags::RawReadQueue;
using tags::RawTagRead;
using tags::TagDecoder;
using tags::TagFormatTable;
using tags::TagForwarders;
using tags::TagHandlers;

// A tag's bits by data bit number (the shared reference builder), with the two fields every tag carries and
// the form the handheld RF reader delivers.
class TagBits : public tagtest::ReferenceTag {
  public:
    TagBits& Set(int startBit, int bitCount, std::uint64_t value) {
        ReferenceTag::Set(startBit, bitCount, value);
        return *this;
    }
    TagBits& Group(int group) { return Set(0, 5, static_cast<std::uint32_t>(group)); }
    TagBits& FormatCode(int code) { return Set(118, 6, static_cast<std::uint32_t>(code)); }

    // One six-bit value per byte, as the handheld RF reader delivers a tag.
    std::vector<std::uint8_t> SixBitBytes() const {
        const auto values = Values();
        return std::vector<std::uint8_t>(values.begin(), values.end());
    }
};

inline std::uint64_t InitialValue(const char* initial) { return tagtest::InitialValue(initial, 4); }

// A standard vehicle tag (format code 51): group, initial, number, side.
inline TagBits VehicleBits(int group, const char* initial, std::uint32_t number, int formatCode = 51) {
    TagBits bits;
    bits.Group(group).FormatCode(formatCode).Set(7, 19, InitialValue(initial)).Set(26, 20, number).Set(46, 1, 1);
    return bits;
}

// A 20-character text tag as six-bit values (track and spot tags are text tags).
inline std::vector<std::uint8_t> SixBitText(const std::string& text) {
    std::vector<std::uint8_t> bytes(20, 0);
    for (std::size_t i = 0; i < text.size() && i < 20; ++i) bytes[i] = static_cast<std::uint8_t>(text[i] - 32);
    return bytes;
}

inline RawTagRead MakeRead(const std::vector<std::uint8_t>& bytes, std::uint32_t readTime = 1000) {
    RawTagRead read{};
    read.inUse = 1;
    read.source = 12;
    read.encoding = 4;
    read.readTime = readTime;
    std::memcpy(read.data, bytes.data(), std::min<std::size_t>(bytes.size(), kRawReadDataSize - 1));
    read.length = static_cast<std::int32_t>(bytes.size());
    return read;
}

enum class Handler { Car, NotCar, Ttc, SiteVehicle, SiteOther };

inline const char* HandlerName(Handler h) {
    switch (h) {
        case Handler::Car:
            return "NewCarTagRead";
        case Handler::NotCar:
            return "NewNotCarTagRead";
        case Handler::Ttc:
            return "NewTTCTagRead";
        case Handler::SiteVehicle:
            return "SiteVehicleTagRead";
        case Handler::SiteOther:
            return "SiteOtherTagRead";
    }
    return "?";
}

// What a handler was given (copies of its read) and what it saw when it was called.
struct HandlerCall {
    Handler handler;
    int customerCode = 0;  // site handlers only
    core::DecodedTagRecord tag{};
    RawTagRead read{};
    std::uint32_t tagReadTime = 0;
    int result = -1;
    int powerRequests = 0;
    int forwards = 0;
    std::string tagDataLog;
    std::vector<std::string> trace;
};

struct IntakeRig;

class RecordingHandlers final : public TagHandlers {
  public:
    explicit RecordingHandlers(IntakeRig& rig) : rig_(rig) {}
    void NewCarTagRead(const tags::TagRead& read) override { Record(Handler::Car, read); }
    void NewNotCarTagRead(const tags::TagRead& read) override { Record(Handler::NotCar, read); }
    core::DecodedTagRecord NewTTCTagRead(const tags::TagRead& read) override {
        Record(Handler::Ttc, read);
        return read.tag;
    }
    void SiteVehicleTagRead(int customerCode, const tags::TagRead& read) override {
        Record(Handler::SiteVehicle, read, customerCode);
    }
    void SiteOtherTagRead(int customerCode, const tags::TagRead& read) override {
        Record(Handler::SiteOther, read, customerCode);
    }

    std::vector<HandlerCall> calls;
    // Runs inside every handler call (after recording), e.g. to move the clock on.
    std::function<void()> during;

  private:
    void Record(Handler h, const tags::TagRead& read, int customerCode = 0);
    IntakeRig& rig_;
};

class RecordingForwarders final : public TagForwarders {
  public:
    struct Forward {
        bool bluetooth;
        core::DecodedTagRecord tag;
    };
    void ForwardBluetoothTag(const core::DecodedTagRecord& tag) override { forwards.push_back({true, tag}); }
    void ForwardNetworkTag(const core::DecodedTagRecord& tag) override { forwards.push_back({false, tag}); }
    std::vector<Forward> forwards;
};

struct RigOptions {
    int customerCode = 1;
    std::uint8_t noDeviceServices = 0;
};

inline core::OptionsRecord MakeOptions(const RigOptions& o) {
    core::OptionsRecord options = core::DefaultOptionsRecord();
    options.CustomerCode = o.customerCode;
    options.NoDeviceServices = o.noDeviceServices;
    return options;
}

struct IntakeRig {
    explicit IntakeRig(RigOptions o = {}) : options(MakeOptions(o)) {
        folder.Create();
        formats.BuildTagFormats(options.CustomerCode);
    }

    std::string TagDataLog() const { return temp.Read("tag data.txt"); }
    std::string MaintLog() const { return temp.Read("maint log.txt"); }

    testsupport::TempFolder temp;
    platform::DataFolder folder{temp.Path()};
    platform::ManualClock clock{platform::LocalTime{2025, 3, 21, 9, 5, 3}};
    testsupport::ScriptedShell shell;
    core::Diagnostics diagnostics{folder, clock, shell};
    core::OptionsRecord options;
    testsupport::RecordingPower power;
    core::DeviceWaker waker{power, options};
    RawReadQueue queue{diagnostics};
    TagFormatTable formats{diagnostics};
    TagDecoder decoder{formats, diagnostics};
    RecordingHandlers handlers{*this};
    RecordingForwarders forwarders;
    Intake intake{queue, formats, decoder, diagnostics, clock, options, waker, handlers, forwarders};
};

inline void RecordingHandlers::Record(Handler h, const tags::TagRead& read, int customerCode) {
    HandlerCall call;
    call.handler = h;
    call.customerCode = customerCode;
    call.tag = read.tag;
    call.read = read.raw;
    call.tagReadTime = read.tagReadTime;
    call.result = read.result;
    call.powerRequests = rig_.power.Requests();
    call.forwards = static_cast<int>(rig_.forwarders.forwards.size());
    call.tagDataLog = rig_.TagDataLog();
    call.trace = rig_.diagnostics.RecentFunctions();
    calls.push_back(call);
    if (during) during();
}

}  // namespace intaketest
