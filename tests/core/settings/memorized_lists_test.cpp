#include "core/settings/memorized_lists.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/settings_fixture.h"

namespace core {
namespace {

using testsupport::SettingsFixture;

std::vector<std::string> UserList(const Settings& settings, int list) {
    std::vector<std::string> values;
    for (int i = 0; i < kMemorizedListEntries; ++i) values.push_back(settings.Memorized().GetUserMemorized(list, i));
    return values;
}

// The non-empty values, which must all stand before the first empty entry.
std::vector<std::string> Values(const std::vector<std::string>& list) {
    std::vector<std::string> values;
    bool emptySeen = false;
    for (const std::string& v : list) {
        if (v.empty()) {
            emptySeen = true;
        } else {
            // A gap fails the calling test, but the value is still collected, so the comparison
            // there shows the whole list.
            EXPECT_FALSE(emptySeen) << "value \"" << v << "\" after an empty entry";
            values.push_back(v);
        }
    }
    return values;
}

TEST(MemorizedListsTest, AddKeepsTheListSortedIgnoresDuplicatesAndEmptyTexts) {
    SettingsFixture f;
    Settings& s = *f.settings;
    s.Memorized().AddMemorizedUser(2, "Mike");
    s.Memorized().AddMemorizedUser(2, "Zulu");
    s.Memorized().AddMemorizedUser(2, "Bravo");
    EXPECT_EQ(Values(UserList(s, 2)), (std::vector<std::string>{"Bravo", "Mike", "Zulu"}));

    s.Memorized().AddMemorizedUser(2, "Mike");
    s.Memorized().AddMemorizedUser(2, "");
    EXPECT_EQ(Values(UserList(s, 2)), (std::vector<std::string>{"Bravo", "Mike", "Zulu"}));

    // A value that sorts first lands at entry 0; byte order puts upper case and digits before lower case.
    s.Memorized().AddMemorizedUser(2, "Alpha");
    s.Memorized().AddMemorizedUser(2, "alpha");
    s.Memorized().AddMemorizedUser(2, "9");
    EXPECT_EQ(Values(UserList(s, 2)), (std::vector<std::string>{"9", "Alpha", "Bravo", "Mike", "Zulu", "alpha"}));

    // Other lists are untouched, and additions wait for the next save.
    EXPECT_TRUE(Values(UserList(s, 1)).empty());
    EXPECT_EQ(f.store.optionSaves, 0);
}

TEST(MemorizedListsTest, LongTextIsCutToTwentyCharactersBeforeTheDuplicateCheck) {
    SettingsFixture f;
    Settings& s = *f.settings;
    s.Memorized().AddMemorizedMaint(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    s.Memorized().AddMemorizedMaint(1, "ABCDEFGHIJKLMNOPQRSTxxxx");
    EXPECT_EQ(s.Memorized().GetMaintMemorized(1, 0), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(s.Memorized().GetMaintMemorized(1, 1), "");
}

TEST(MemorizedListsTest, DeletingEntryFiveOfTenLeavesNineSortedValues) {
    SettingsFixture f;
    Settings& s = *f.settings;
    const std::vector<std::string> added = {"J", "C", "A", "H", "E", "B", "G", "D", "I", "F"};
    for (const std::string& v : added) s.Memorized().AddMemorizedUser(0, v);
    ASSERT_EQ(s.Memorized().GetUserMemorized(0, 5), "F");
    s.Memorized().DeleteMemorizedUser(0, 5);
    const std::vector<std::string> list = UserList(s, 0);
    EXPECT_EQ(Values(list), (std::vector<std::string>{"A", "B", "C", "D", "E", "G", "H", "I", "J"}));
    EXPECT_EQ(list[8], "J");
    EXPECT_EQ(list[9], "");
    EXPECT_TRUE(f.MaintLines().empty());
}

TEST(MemorizedListsTest, FullListDropsTheNewValueAndStaysSorted) {
    SettingsFixture f;
    Settings& s = *f.settings;
    for (int i = 0; i < kMemorizedListEntries; ++i) s.Memorized().AddMemorizedUser(4, "V" + std::to_string(100 + i));
    ASSERT_EQ(s.Memorized().GetUserMemorized(4, 99), "V199");
    s.Memorized().AddMemorizedUser(4, "A-first");  // would sort first, but there is no room
    const std::vector<std::string> list = UserList(s, 4);
    EXPECT_EQ(list.front(), "V100");
    EXPECT_EQ(list.back(), "V199");
    EXPECT_EQ(Values(list).size(), 100u);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
}

TEST(MemorizedListsTest, DefaultInitialsAreSortedAndTheInitialListWorksLikeTheOthers) {
    SettingsFixture f;
    Settings& s = *f.settings;
    const std::vector<std::string> expected = {"BN  ", "BNSF", "CN  ", "CP  ", "DWQX",
                                               "ETTX", "KMR ", "NS  ", "UP  ", "UTLX"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(s.Memorized().GetInitialMemorized(i), expected[i]) << i;
    EXPECT_EQ(s.Memorized().GetInitialMemorized(10), "");

    s.Memorized().AddMemorizedInitial("ABCDEF");  // an initial field holds 4 characters
    EXPECT_EQ(s.Memorized().GetInitialMemorized(0), "ABCD");
    s.Memorized().DeleteMemorizedInitial(0);
    EXPECT_EQ(s.Memorized().GetInitialMemorized(0), "BN  ");

    s.Memorized().ClearMemorizedList(MemorizedListKind::Initials, 0);
    EXPECT_EQ(s.Memorized().GetInitialMemorized(0), "");
}

TEST(MemorizedListsTest, SortMovesEmptyEntriesBehindTheValuesOfALoadedList) {
    SettingsFixture f;
    Settings& s = *f.settings;
    // A list as a file might hold it: gaps and no order.
    UsersRecord users = s.GetUsersRecord();
    SetText(users.maintMemorized[0][3], "Zeta");
    SetText(users.maintMemorized[0][7], "Beta");
    SetText(users.maintMemorized[0][50], "Alpha");
    s.SetSettingsImage([&] {
        SettingsImage image = s.GetSettingsImage();
        image.users = users;
        return image;
    }());
    s.Memorized().SortMemorizedList(MemorizedListKind::Maint, 0);
    EXPECT_EQ(s.Memorized().GetMaintMemorized(0, 0), "Alpha");
    EXPECT_EQ(s.Memorized().GetMaintMemorized(0, 1), "Beta");
    EXPECT_EQ(s.Memorized().GetMaintMemorized(0, 2), "Zeta");
    EXPECT_EQ(s.Memorized().GetMaintMemorized(0, 3), "");

    s.Memorized().ClearMemorizedList(MemorizedListKind::Maint, 0);
    EXPECT_EQ(s.Memorized().GetMaintMemorized(0, 0), "");
}

TEST(MemorizedListsTest, BadIndexesWriteTheirDataTrapsAndChangeNothing) {
    SettingsFixture f;
    Settings& s = *f.settings;
    s.Memorized().AddMemorizedUser(0, "First");
    s.Memorized().AddMemorizedMaint(0, "Maint");
    const UsersRecord before = s.GetUsersRecord();

    struct Case {
        std::function<void()> call;
        std::string trap;
    };
    const Case cases[] = {
        {[&] { EXPECT_EQ(s.Memorized().GetUserMemorized(9, 0), "First"); },
         SettingsFixture::TrapLine("User index error - GetUserMemorized", 9, 0)},
        {[&] { EXPECT_EQ(s.Memorized().GetUserMemorized(1, 100), "First"); },
         SettingsFixture::TrapLine("User index error - GetUserMemorized", 100, 0)},
        {[&] { EXPECT_EQ(s.Memorized().GetUserMemorized(-1, 0), "First"); },
         SettingsFixture::TrapLine("User index error - GetUserMemorized", -1, 0)},
        {[&] { EXPECT_EQ(s.Memorized().GetMaintMemorized(2, 0), "Maint"); },
         SettingsFixture::TrapLine("User index error - GetMaintMemorized", 2, 0)},
        {[&] { EXPECT_EQ(s.Memorized().GetMaintMemorized(1, -1), "Maint"); },
         SettingsFixture::TrapLine("User index error - GetMaintMemorized", -1, 0)},
        {[&] { EXPECT_EQ(s.Memorized().GetInitialMemorized(100), "BN  "); },
         SettingsFixture::TrapLine("User index error - GetInitialMemorized", 100, 0)},
        {[&] { s.Memorized().AddMemorizedUser(9, "X"); },
         SettingsFixture::TrapLine("User index error - AddMemorizedUser", 9, 0)},
        {[&] { s.Memorized().AddMemorizedMaint(2, "X"); },
         SettingsFixture::TrapLine("User index error - AddMemorizedMaint", 2, 0)},
        {[&] { s.Memorized().DeleteMemorizedUser(9, 0); },
         SettingsFixture::TrapLine("User index error - DeleteMemorizedUser", 9, 0)},
        {[&] { s.Memorized().DeleteMemorizedUser(0, 100); },
         SettingsFixture::TrapLine("Memorized index error - DeleteMemorizedUser", 100, 0)},
        {[&] { s.Memorized().DeleteMemorizedUser(0, 1); },
         SettingsFixture::TrapLine("Deleting unused entry - DeleteMemorizedUser", 1, 0)},
        {[&] { s.Memorized().DeleteMemorizedMaint(2, 4); },
         SettingsFixture::TrapLine("User index error - DeleteMemorizedMaint", 2, 4)},
        {[&] { s.Memorized().DeleteMemorizedMaint(0, -3); },
         SettingsFixture::TrapLine("Memorized index error - DeleteMemorizedMaint", -3, -3)},
        {[&] { s.Memorized().DeleteMemorizedMaint(1, 7); },
         SettingsFixture::TrapLine("Deleting unused entry - DeleteMemorizedMaint", 7, 7)},
        {[&] { s.Memorized().DeleteMemorizedInitial(100); },
         SettingsFixture::TrapLine("Memorized index error - DeleteMemorizedInitial", 100, 0)},
        {[&] { s.Memorized().DeleteMemorizedInitial(99); },
         SettingsFixture::TrapLine("Deleting unused entry - DeleteMemorizedInitial", 99, 0)},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        c.call();
        expected.push_back(c.trap);
        EXPECT_EQ(f.MaintLines(), expected);
    }
    const UsersRecord after = s.GetUsersRecord();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_TRUE(f.shell.Boxes().empty());
}

TEST(MemorizedListsTest, UserNamesNumberTheFieldsAndMaintNamesAreFixed) {
    SettingsFixture f;
    Settings& s = *f.settings;
    // Names 0 to 6 count from 1, so index 6 reads "User 7". The names from 7 to 10 are built in.
    EXPECT_EQ(s.GetUserName(0), "User 1");
    EXPECT_EQ(s.GetUserName(6), "User 7");
    EXPECT_EQ(s.GetUserName(7), "Status");
    EXPECT_EQ(s.GetUserName(8), "Consist");
    EXPECT_EQ(s.GetUserName(9), "Maint1");
    EXPECT_EQ(s.GetUserName(10), "Maint2");
    EXPECT_TRUE(f.MaintLines().empty());

    s.UpdateUserName(0, "Car Owner");
    // Unlike an addition to a memorized list, a new name is saved at once.
    EXPECT_EQ(f.store.optionSaves, 1);
    // An index outside 0 to 10 gives the name of field 0, together with a Data Trap.
    EXPECT_EQ(s.GetUserName(11), "Car Owner");
    EXPECT_EQ(s.GetUserName(-1), "Car Owner");
    EXPECT_EQ(s.FindUserName("Car Owner"), 0);
    EXPECT_EQ(s.FindUserName("Consist"), 8);
    // The search finds the names up to Consist at 8 but not the maintenance names, and it is
    // case-sensitive.
    EXPECT_EQ(s.FindUserName("Maint1"), -1);
    EXPECT_EQ(s.FindUserName("car owner"), -1);

    // Index 9 can be read but not renamed, so nothing is saved and the count of saves stays at 1.
    s.UpdateUserName(9, "Nope");
    EXPECT_EQ(f.store.optionSaves, 1);
    EXPECT_EQ(f.MaintLines(), (std::vector<std::string>{
                                  SettingsFixture::TrapLine("User index error - GetUserName", 11, 0),
                                  SettingsFixture::TrapLine("User index error - GetUserName", -1, 0),
                                  SettingsFixture::TrapLine("User index error - UpdateUserName", 9, 0),
                              }));
    EXPECT_EQ(s.GetUserName(9), "Maint1");
}

// The list helpers alone on a small list, including one whose bytes behind the text are not zero.
TEST(MemorizedListsTest, HelpersWorkOnAnyListShape) {
    char list[4][6] = {};
    std::memcpy(list[0], "dd\0xy", 6);  // bytes after the zero must not count
    const MemorizedListView view = ViewOf(list);
    // The result tells whether the text was stored: false means that it was already there or that
    // the list is full.
    EXPECT_TRUE(AddToMemorizedList(view, "bb"));
    // Found as a duplicate although the entry still has x and y behind its zero.
    EXPECT_FALSE(AddToMemorizedList(view, "dd"));
    EXPECT_TRUE(AddToMemorizedList(view, "aa"));
    EXPECT_TRUE(AddToMemorizedList(view, "cc"));
    // The four entries now hold aa, bb, cc and dd, so there is no room for another.
    EXPECT_FALSE(AddToMemorizedList(view, "ee"));
    EXPECT_EQ(view.Text(0), "aa");
    EXPECT_EQ(view.Text(3), "dd");
    // The value moved from entry 0 to entry 3, and the bytes behind its text are zero there, so
    // the old x and y did not travel with it.
    EXPECT_EQ(std::memcmp(list[3], "dd\0\0\0\0", 6), 0);
    // Emptying an entry closes the gap: bb moves to the front and the last entry becomes empty.
    EmptyMemorizedEntry(view, 0);
    EXPECT_EQ(view.Text(0), "bb");
    EXPECT_EQ(view.Text(3), "");
}

}  // namespace
}  // namespace core
