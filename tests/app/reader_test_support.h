#pragma once

// Runs the built aei-reader the way a user does: a script file in a temp folder, the headless program on
// a temp data folder, the JSON transcript read back line by line. Tags are made with the aei-tool's encode
// command, so scripts hold the same tag texts a user would paste in.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/json_reader.h"
#include "tests/support/program_run.h"
#include "tests/support/regex_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_runner.h"

namespace readertest {

inline const std::string kReader = AEI_BINARY_DIR "/app/reader/aei-reader";
inline const std::string kStartClock = "2025-03-21 09:05:03";

using testsupport::ShellQuote;

// A maintenance log without the line of the first tick that records this machine's name and address (it
// differs from machine to machine); nothing else is changed.
inline std::string WithoutNetworkIdentityLine(const std::string& log) {
    return testsupport::RegexReplaceFirst(
        log,
        "[^\\n]*  (TCP/IP Initialized Name = \"[^\"]*\" IP = \"[^\"]*\"|Could not get host name|Could not get host "
        "information)\r\n",
        "");
}

struct ReaderRun {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<jsontest::Value> events;  // every transcript line, in order
    std::vector<std::string> badLines;    // lines that are not one JSON object

    // The events of that kind, in order.
    std::vector<jsontest::Value> Of(const std::string& kind) const {
        std::vector<jsontest::Value> found;
        for (const jsontest::Value& e : events) {
            if (e.Has("event") && e["event"].text == kind) found.push_back(e);
        }
        return found;
    }
    // The boxes' texts, in order.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const jsontest::Value& e : Of("box")) texts.push_back(e["text"].text);
        return texts;
    }
    // The last state event (fails the test when there is none). A reference into the run's events: it lives
    // as long as the run.
    const jsontest::Value& LastState() const {
        static const jsontest::Value kNone;
        for (auto e = events.rbegin(); e != events.rend(); ++e) {
            if (e->Has("event") && (*e)["event"].text == "state") return *e;
        }
        ADD_FAILURE() << "no state in the transcript: " << out;
        return kNone;
    }
};

// Runs aei-reader with the arguments as given (each one shell-quoted), after the prefix (a command that runs
// the reader as another user, say).
inline ReaderRun RunArgs(const std::vector<std::string>& args, const std::string& errFile,
                         const std::string& prefix = "") {
    std::string command = prefix + ShellQuote(kReader);
    for (const std::string& a : args) command += " " + ShellQuote(a);
    command += " 2>" + ShellQuote(errFile) + " </dev/null";
    testsupport::ShellRun shell = testsupport::RunShell(command);
    ReaderRun run;
    run.status = shell.status;
    run.out = std::move(shell.out);
    run.err = platform::ReadWholeFile(errFile).value_or("");
    for (const std::string& line : testsupport::Lines(run.out)) {
        auto value = jsontest::Parse(line);
        if (value && value->type == jsontest::Value::Type::Object && value->Has("event")) {
            run.events.push_back(std::move(*value));
        } else {
            run.badLines.push_back(line);
        }
    }
    return run;
}

// A data folder with a script folder beside it; runs scripts on the same data folder one after the other,
// as a user restarting the program would.
class ReaderSession {
  public:
    std::string DataDir() const { return (temp_.Path() / "data").string(); }
    std::string DataFile(const std::string& name) const { return temp_.File("data/" + name); }
    std::string ReadData(const std::string& name) const { return temp_.Read("data/" + name); }

    // Writes the script to a file and runs it headless on the session's data folder.
    ReaderRun RunScript(const std::string& script, std::vector<std::string> extraArgs = {},
                        const std::string& clock = kStartClock) {
        const std::string scriptFile = temp_.File("script" + std::to_string(++runs_) + ".txt");
        std::ofstream(scriptFile, std::ios::binary) << script;
        std::vector<std::string> args = {"--headless", "--data-dir", DataDir(), "--clock",
                                         clock,        "--script",   scriptFile};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        ReaderRun run = RunArgs(args, temp_.File("stderr.txt"), prefix_);
        EXPECT_TRUE(run.badLines.empty()) << "not a transcript line: " << run.badLines.front();
        return run;
    }

    const testsupport::TempFolder& Temp() const { return temp_; }
    // Every later run starts the reader after this prefix.
    void SetRunPrefix(std::string prefix) { prefix_ = std::move(prefix); }

  private:
    testsupport::TempFolder temp_;
    int runs_ = 0;
    std::string prefix_;
};

// ---- tags ----

// A tag built by aei-tool encode, as the hex: word of a read command.
inline std::string EncodedTag(const std::vector<std::string>& encodeArgs) {
    std::vector<std::string> args = {"encode"};
    args.insert(args.end(), encodeArgs.begin(), encodeArgs.end());
    const testsupport::ToolRun run = testsupport::RunTool(args);
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& line : testsupport::Lines(run.out)) {
        if (line.rfind("hex: ", 0) == 0) return "hex:" + line.substr(5);
    }
    ADD_FAILURE() << "aei-tool encode printed no hex line: " << run.out;
    return "hex:00";
}

inline std::string Railcar(const std::string& initial, int number) {
    return EncodedTag({"--format", "Railcar", "Equipment Initial=" + initial, "Car Number=" + std::to_string(number),
                       "Side=Left", "Length=600", "Axles=4", "Bearing Code=1", "Platform Code=0"});
}

inline std::string Locomotive(const std::string& initial, int number) {
    return EncodedTag({"--format", "Locomotive", "Equipment Initial=" + initial,
                       "Locomotive Number=" + std::to_string(number), "Side=Right", "Length=220", "Axles=6",
                       "Bearing Code=2"});
}

// Text padded with blanks (or cut) to a width.
inline std::string Fit(const std::string& text, std::size_t width) {
    std::string fitted = text.substr(0, width);
    fitted.resize(width, ' ');
    return fitted;
}

// A track tag as a quoted word: "TRK", the orientation letter, a two-digit number, the name in 10
// characters, "Y" and the numbering letter when the track uses spots, two unused blanks.
inline std::string TrackTag(char letter, int number, const std::string& name, bool spots = false,
                            char numbering = ' ') {
    const int n = number < 0 ? 0 : number % 100;
    const std::string digits = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    std::string text =
        std::string("TRK") + letter + digits + Fit(name, 10) + (spots ? 'Y' : ' ') + (spots ? numbering : ' ') + "  ";
    return "\"" + text + "\"";
}

// A spot tag as a quoted word: "SPOT", the track name in 10 characters, the spot text in 5, one blank.
inline std::string SpotTag(const std::string& track, const std::string& spot) {
    return "\"SPOT" + Fit(track, 10) + Fit(spot, 5) + " \"";
}

// ---- transcript helpers ----

// The vehicles of the state's track of that name as (vehicle ID, position, spot) triples; fails when the
// track is not in the state.
struct StateVehicle {
    std::string id;
    std::int64_t position = 0;
    std::int64_t spot = 0;
    bool operator==(const StateVehicle&) const = default;
};

inline const jsontest::Value* FindTrack(const jsontest::Value& state, const std::string& name) {
    for (const jsontest::Value& track : state["tracks"].items) {
        if (track["name"].text == name) return &track;
    }
    return nullptr;
}

// A track of a temporary state would dangle.
const jsontest::Value* FindTrack(const jsontest::Value&& state, const std::string& name) = delete;

inline std::vector<StateVehicle> VehiclesOf(const jsontest::Value& state, const std::string& name) {
    std::vector<StateVehicle> vehicles;
    const jsontest::Value* track = FindTrack(state, name);
    EXPECT_NE(track, nullptr) << "no track " << name << " in the state";
    if (track == nullptr) return vehicles;
    for (const jsontest::Value& v : (*track)["vehicles"].items) {
        vehicles.push_back(StateVehicle{v["vehicleId"].text, v["position"].number, v["spot"].number});
    }
    return vehicles;
}

inline std::ostream& operator<<(std::ostream& out, const StateVehicle& v) {
    return out << "{" << v.id << ", " << v.position << ", " << v.spot << "}";
}

// The lines of a log that contain the text.
inline std::vector<std::string> LinesWith(const std::string& log, const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : testsupport::Lines(log)) {
        if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
}

}  // namespace readertest
