/*
 * Checks how JSON text is written: strings through the escaping function, and objects and arrays
 * through builders whose calls chain and whose text is taken at the end. Expected text is spelled
 * out byte for byte, and strings are also parsed back.
 */
#include "app/common/json_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/app/json_reader.h"

namespace {

TEST(JsonTextTest, EscapesWhatJsonCannotCarryAndKeepsEveryByte) {
    struct Case {
        std::string text;
        const char* json;
    };
    const Case cases[] = {
        {"plain text", "\"plain text\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"\r\n\t\b\f", "\"\\r\\n\\t\\b\\f\""},
        {std::string("nul\0one\x01\x1f", 9), "\"nul\\u0000one\\u0001\\u001f\""},
        {"\x7f\x80\xe9\xff", "\"\\u007f\\u0080\\u00e9\\u00ff\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) {
        std::string out;
        app::AppendJsonString(out, c.text);
        EXPECT_EQ(out, c.json);
        const auto back = jsontest::Parse(out);
        // ASSERT, because the parsed value is dereferenced next.
        ASSERT_TRUE(back) << out;
        EXPECT_EQ(back->text, c.text);
    }
}

TEST(JsonTextTest, AnObjectKeepsItsMembersInOrder) {
    app::JsonObject json;
    json.Number("n", -5).Bool("b", false).Null("z").String("s", "a\"b").StringArray("a", {"x", "", "\n"});
    EXPECT_EQ(json.Text(), "{\"n\":-5,\"b\":false,\"z\":null,\"s\":\"a\\\"b\",\"a\":[\"x\",\"\",\"\\n\"]}");
    EXPECT_EQ(app::JsonObject().Text(), "{}");
    // Objects and arrays nest, each member written as its own text.
    const app::JsonArray items = app::JsonArray().Number(2).String("s").Object(app::JsonObject());
    EXPECT_EQ(app::JsonObject().Object("o", app::JsonObject().Number("k", 1)).Array("a", items).Text(),
              "{\"o\":{\"k\":1},\"a\":[2,\"s\",{}]}");
    EXPECT_EQ(app::JsonArray().Text(), "[]");
}

}  // namespace
