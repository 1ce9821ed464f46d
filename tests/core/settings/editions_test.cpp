/*
 * Checks the options that belong to each customer edition and the texts of the form "Name=value"
 * that change them. OptionsForEdition fills a whole record from a customer code and falls back to
 * edition 1 for a code it does not know. ApplyOptionOverride then changes one switch in such a
 * record, or refuses the text, explains why and leaves the record as it was.
 */
#include "core/settings/editions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/records/record_layout.h"

namespace core {
namespace {

// Pins the defaults one by one: the two OEM switches are on, there is one vehicle reader, and the
// other switches are off.
TEST(EditionsTest, GenericEditionIsTheDefaultOptions) {
    const OptionsRecord o = OptionsForEdition(1);
    EXPECT_EQ(TextOf(o.ProgramVersion), "4.3J");
    EXPECT_EQ(TextOf(o.CustomerVersionName), "Generic");
    EXPECT_EQ(o.CustomerCode, 1);
    EXPECT_EQ(o.TestReads, 0);
    EXPECT_EQ(o.SampleSetup, 0);
    EXPECT_EQ(o.ShowDebugMessages, 0);
    EXPECT_EQ(o.GenerateOemTagDataFile, 1);
    EXPECT_EQ(o.OemTransmitEnabled, 1);
    EXPECT_EQ(o.NoDeviceServices, 0);
    EXPECT_EQ(o.ShortT94FileNames, 0);
    EXPECT_EQ(o.VehicleReaderCount, 1);
    EXPECT_EQ(o.YardsEnabled, 0);
    EXPECT_EQ(o.StampFileNames, 0);
    EXPECT_EQ(o.BluetoothGps, 0);
}

TEST(EditionsTest, EveryEditionHasItsCodeAndAShortUniqueName) {
    // These codes must exist, but the list is a minimum: a further edition passes as long as it
    // keeps the rules in the loop.
    const std::set<int> needed = {1, 4, 6, 7, 8, 9, 11, 12, 13, 14, 15, 17, 18};
    std::set<int> codes;
    std::set<std::string> names;
    for (const EditionInfo& e : Editions()) {
        codes.insert(e.customerCode);
        names.insert(std::string(e.name));
        const OptionsRecord o = OptionsForEdition(e.customerCode);
        EXPECT_EQ(o.CustomerCode, e.customerCode);
        // Reading the name back from the record also shows that it fits its field without being
        // cut.
        EXPECT_EQ(TextOf(o.CustomerVersionName), e.name) << e.customerCode;
        EXPECT_FALSE(e.name.empty());
        EXPECT_LE(e.name.size(), 7u);
        EXPECT_TRUE(IsKnownEdition(e.customerCode));
        // Editions differ by code and name only; the switches are the generic ones.
        EXPECT_EQ(o.GenerateOemTagDataFile, 1);
        EXPECT_EQ(o.VehicleReaderCount, 1);
    }
    for (int code : needed) EXPECT_TRUE(codes.count(code)) << code;
    // Two codes that share a name would leave fewer names than codes in the sets.
    EXPECT_EQ(names.size(), codes.size()) << "names are unique";
    EXPECT_EQ(TextOf(OptionsForEdition(15).CustomerVersionName), "Dorvik");
}

TEST(EditionsTest, UnknownCodeGivesTheGenericEdition) {
    // 16 lies in a gap between the known codes 15 and 17, so a plain range check would wrongly
    // accept it.
    for (int code : {0, -1, 16, 19, 1000}) {
        EXPECT_FALSE(IsKnownEdition(code)) << code;
        const OptionsRecord o = OptionsForEdition(code);
        // The record carries code 1 and not the code that was asked for.
        EXPECT_EQ(o.CustomerCode, 1);
        EXPECT_EQ(TextOf(o.CustomerVersionName), "Generic");
    }
}

TEST(EditionsTest, OptionOverridesSetEachSwitchWithinItsRange) {
    // Edition 9 is used because a record that fell back to the generic edition would then show in
    // the code.
    OptionsRecord o = OptionsForEdition(9);
    std::string error;
    // Each value differs from the generic default, so an override that was accepted but not
    // applied shows in the checks below.
    const char* accepted[] = {
        "TestReads=1",          "SampleSetup=1",      "ShowDebugMessages=1", "GenerateOemTagDataFile=0",
        "OemTransmitEnabled=0", "NoDeviceServices=1", "ShortT94FileNames=1", "VehicleReaderCount=2",
        "YardsEnabled=1",       "StampFileNames=1",   "BluetoothGps=1"};
    for (const char* text : accepted) EXPECT_TRUE(ApplyOptionOverride(o, text, &error)) << text << ": " << error;
    EXPECT_EQ(o.TestReads, 1);
    EXPECT_EQ(o.SampleSetup, 1);
    EXPECT_EQ(o.ShowDebugMessages, 1);
    EXPECT_EQ(o.GenerateOemTagDataFile, 0);
    EXPECT_EQ(o.OemTransmitEnabled, 0);
    EXPECT_EQ(o.NoDeviceServices, 1);
    EXPECT_EQ(o.ShortT94FileNames, 1);
    EXPECT_EQ(o.VehicleReaderCount, 2);
    EXPECT_EQ(o.YardsEnabled, 1);
    EXPECT_EQ(o.StampFileNames, 1);
    EXPECT_EQ(o.BluetoothGps, 1);
    EXPECT_EQ(o.CustomerCode, 9) << "the edition is not a switch";

    // Refused are values outside the switch's range, missing values, values with a blank or a
    // letter, a number too large for 32 bits, and names that are unknown, empty or in another
    // case. CustomerCode and ProgramVersion are fields of the record but cannot be overridden.
    const std::string refusedTexts[] = {
        "YardsEnabled=2",
        "YardsEnabled=-1",
        "YardsEnabled=",
        "YardsEnabled=1x",
        "YardsEnabled= 1",
        "YardsEnabled",
        "VehicleReaderCount=0",
        "VehicleReaderCount=3",
        "TestReads=99999999999",
        "CustomerCode=4",
        "ProgramVersion=5.0",
        "yardsenabled=1",
        "=1",
        "",
    };
    // Taken after the accepted overrides, so YardsEnabled is 1 here and a refusal that put the
    // default 0 back would be noticed.
    const OptionsRecord before = o;
    for (const std::string& text : refusedTexts) {
        // Cleared each time, so that a text left by the previous refusal cannot pass for this one.
        error.clear();
        EXPECT_FALSE(ApplyOptionOverride(o, text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    EXPECT_EQ(std::memcmp(&before, &o, sizeof o), 0) << "a refused override changes nothing";
    // A caller that does not want the reason may pass a null pointer.
    EXPECT_FALSE(ApplyOptionOverride(o, "Nope=1", nullptr));
}

}  // namespace
}  // namespace core
