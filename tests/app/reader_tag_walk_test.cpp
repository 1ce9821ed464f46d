// The desktop window's walk of tags: the file's lines as the trigger pulls read them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/reader/tag_walk.h"
#include "tests/support/temp_folder.h"

namespace {

using app::TagWalk;
using Bytes = std::vector<std::uint8_t>;

Bytes SixBit(const std::string& text) {
    Bytes bytes;
    for (char c : text) bytes.push_back(static_cast<std::uint8_t>(c - 32));
    while (bytes.size() < 20) bytes.push_back(0);
    return bytes;
}

TEST(TagWalkTest, EachLineIsOnePullAndBlankAndCommentLinesAreSkipped) {
    std::string error;
    auto walk = TagWalk::Parse("# a walk\r\n\"TRKN01A1\"\r\n\n  # more\nhex:0102FF \"CAR 1\"\nCAR2", error);
    ASSERT_TRUE(walk) << error;
    EXPECT_EQ(walk->Left(), 3u);
    EXPECT_EQ(walk->Next(), (TagWalk::Group{SixBit("TRKN01A1")}));
    EXPECT_EQ(walk->Next(), (TagWalk::Group{Bytes{0x01, 0x02, 0xFF}, SixBit("CAR 1")}));
    EXPECT_EQ(walk->Next(), (TagWalk::Group{SixBit("CAR2")}));
    EXPECT_EQ(walk->Left(), 0u);
    EXPECT_TRUE(walk->Next().empty()) << "past its end a pull finds no tag";
    EXPECT_TRUE(walk->Next().empty());
}

TEST(TagWalkTest, ALineThatIsNoListOfTagsIsRefusedWithItsNumber) {
    struct Case {
        std::string text;
        std::string errorStart;
    };
    const std::vector<Case> cases = {
        {"\"TRKN01A1\"\n\"lower case\"\n", "line 2: "},
        {"# walk\n\n\"TRKN01A1              \"\n", "line 3: "},  // 22 characters
        {"hex:123\n", "line 1: "},
        {"\"open quote\n", "line 1: "},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(TagWalk::Parse(c.text, error)) << c.text;
        EXPECT_EQ(error.substr(0, c.errorStart.size()), c.errorStart) << c.text << " -> " << error;
        EXPECT_GT(error.size(), c.errorStart.size()) << "the fault itself follows";
    }
    std::string error;
    ASSERT_TRUE(TagWalk::Parse("", error)) << "an empty walk reads nothing";
}

TEST(TagWalkTest, AFileThatIsMissingTooLargeOrAFolderIsRefused) {
    testsupport::TempFolder temp;
    std::ofstream(temp.File("big.txt")) << std::string(1024 * 1024 + 1, '#');
    std::ofstream(temp.File("good.txt")) << "CAR1\nCAR2\n";
    std::string error;
    EXPECT_FALSE(TagWalk::Load(temp.File("missing.txt"), error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
    EXPECT_FALSE(TagWalk::Load(temp.File("big.txt"), error));
    EXPECT_NE(error.find("larger than 1 MiB"), std::string::npos) << error;
    EXPECT_FALSE(TagWalk::Load(temp.Path(), error));
    const auto walk = TagWalk::Load(temp.File("good.txt"), error);
    ASSERT_TRUE(walk) << error;
    EXPECT_EQ(walk->Left(), 2u);
}

}  // namespace
