#pragma once
// Turns JSON into the text of a Lua chunk that returns the same data as one table constructor: the form in
// which level files are loaded by the game's scripts (docs/formats.md, "Lua text form of JSON").
//
//   VAvivozozo::Json2Lua().Convert(R"({"a":1,"bb":{"c":true},"d":[1,2]})", false)
//       == "return {a=1,bb={c=true},d={1,2}}"
//
// Compact form: no white space; the pretty form puts every item on its own line (LuaWriter) and ends with a
// line break. A null object member is written nil and logs the engine warning "object data is null:<key>".
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "boot/json2lua/LuaWriter.h"
#include "engine/text/Json.h"

namespace VAvivozozo {

class Json2Lua {
public:
    // Parses `jsonString` with engine::json::Parse and converts the value. A text that does not parse throws
    // the parser's engine::FormatError; no text is produced.
    std::string Convert(std::string_view jsonString, bool prettyPrint = false);
    // Converts a value already in memory. Throws engine::ArgumentError for a NaN or infinite number, a binary
    // value, or nesting deeper than engine::json::kMaxDepth.
    std::string ConvertValue(const engine::Json& data, bool prettyPrint = false);

private:
    // The conversion, its text reserved to `reserve` bytes ahead.
    std::string Write(const engine::Json& data, bool prettyPrint, size_t reserve);
    void WriteValue(const engine::Json& value, int depth);

    std::unique_ptr<LuaWriter> m_LuaWriter;  // a new writer for every conversion
};

}  // namespace VAvivozozo
