// The Lua text of one varied document, byte for byte against the text kept beside it: every kind of value,
// numbers at the edges of both notations, escapes in strings and keys, keys that are reserved words or not
// Lua names, null members and elements, empty and deeply nested tables, and pretty padding. The kept texts
// are what the converter wrote when they were made; a change to the writer must leave them as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "boot/json2lua/Json2Lua.h"
#include "engine/Log.h"
#include "engine/io/Files.h"
#include "engine/text/Json.h"

namespace {

std::string Kept(const std::string& name) {
    return engine::files::ReadAllText(std::string(GH_SOURCE_DIR) + "/boot/tests/json2lua/" + name);
}

// Equal texts, or where they first part and what each holds there.
testing::AssertionResult SameText(const std::string& written, const std::string& kept) {
    if (written == kept) return testing::AssertionSuccess();
    size_t at = static_cast<size_t>(
        std::mismatch(written.begin(), written.end(), kept.begin(), kept.end()).first - written.begin());
    size_t from = at < 40 ? 0 : at - 40;
    return testing::AssertionFailure()
           << "texts part at byte " << at << " (written " << written.size() << " bytes, kept " << kept.size()
           << ")\nwritten: ..." << written.substr(from, 80) << "\nkept:    ..." << kept.substr(from, 80);
}

struct GoldenCase {
    bool pretty;
    const char* kept;
};

class Json2LuaGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(Json2LuaGolden, VariedDocumentFromTextAndFromMemory) {
    const std::string json = Kept("Varied.json");
    const std::string kept = Kept(GetParam().kept);
    engine::log::Capture log;  // the document's null members warn
    VAvivozozo::Json2Lua converter;
    EXPECT_TRUE(SameText(converter.Convert(json, GetParam().pretty), kept));
    EXPECT_TRUE(SameText(converter.ConvertValue(engine::json::Parse(json), GetParam().pretty), kept));
    // A converter used again writes the same text.
    EXPECT_TRUE(SameText(converter.Convert(json, GetParam().pretty), kept));
}

INSTANTIATE_TEST_SUITE_P(Forms, Json2LuaGolden,
                         testing::Values(GoldenCase{false, "Varied.compact.lua"},
                                         GoldenCase{true, "Varied.pretty.lua"}));

}  // namespace
