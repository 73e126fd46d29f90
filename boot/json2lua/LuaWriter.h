#pragma once
// Builds the text of a Lua table constructor token by token, compact or laid out one item a line
// (docs/formats.md, "Lua text form of JSON").
//
// The writer places the separators itself: every key, value and table start after the first one at a level is
// preceded by ",". In the pretty form every item starts on a new line, indented by 4 spaces per level, and a
// key is padded to the longest key written so far at its level before " = ".
//
// Keys and strings are written so that the chunk always reads back as the same text: a key that is not a Lua
// name (or is a reserved word) is written in brackets as a quoted string, and quoted strings escape '"', '\',
// line breaks and other control bytes. Keys and strings without such characters are written as they stand.
// Write and WriteRaw append their token unchanged; the caller vouches for it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "boot/json2lua/WriterContext.h"

namespace VAvivozozo {

class LuaWriter {
public:
    LuaWriter();
    // The writer points into its own context stack: it moves but does not copy.
    LuaWriter(const LuaWriter&) = delete;
    LuaWriter& operator=(const LuaWriter&) = delete;
    LuaWriter(LuaWriter&&) = default;
    LuaWriter& operator=(LuaWriter&&) = default;

    void WriteObjectStart();
    // Throws engine::InvalidOperation when no table is open.
    void WriteObjectEnd();
    void WriteArrayStart();
    // Throws engine::InvalidOperation when no table is open.
    void WriteArrayEnd();
    // A member key: `name=` (compact) or `name = ` with padding (pretty); `["key"]` when not a Lua name.
    void WritePropertyName(std::string_view propertyName);
    // A raw value token (a number, "true", "false", "nil"), written as it stands.
    void Write(std::string_view str);
    // A string value, quoted and escaped where needed.
    void WriteString(std::string_view str);
    // Text appended as it stands, with no separator or indentation.
    void WriteRaw(std::string_view str);
    // A line break, in the pretty form only.
    void PutNewlineRaw();

    bool PrettyPrint() const { return m_PrettyPrint; }
    void PrettyPrint(bool on) { m_PrettyPrint = on; }

    // The text written so far.
    const std::string& ToString() const& { return m_Writer; }
    // The text written so far, moved out of a writer that is done.
    std::string ToString() && { return std::move(m_Writer); }

private:
    // What a write step is about to do; the writer only counts (its checks are never enabled).
    enum class Condition { InArray, InObject, NotAProperty, Property, Value };

    // The steps every write is made of; inline, as they run for every token.
    void DoValidation(Condition) {
        if (!m_CurrentContext->ExpectingValue) ++m_CurrentContext->Count;
    }
    void Indent() { m_Indentation += m_IndentValue; }
    void Unindent() { m_Indentation -= m_IndentValue; }
    void PutNewline(bool addComma = true) {
        if (m_CurrentContext->ExpectingValue) return;
        if (addComma && m_CurrentContext->Count > 1) m_Writer += ',';
        if (m_PrettyPrint) m_Writer += '\n';
    }
    void Put(std::string_view str) {
        if (m_PrettyPrint && !m_CurrentContext->ExpectingValue && m_Indentation > 0)
            m_Writer.append(static_cast<size_t>(m_Indentation), ' ');
        m_Writer += str;
    }
    void Push(bool inArray);
    void Pop();

    // Contexts live in m_ContextStack[0, m_Depth); index 0 is the root. A closed context stays stored until
    // the next table start reuses its slot, so it can remain current after the outermost table closes.
    std::vector<WriterContext> m_ContextStack;
    size_t m_Depth = 0;
    WriterContext* m_CurrentContext = nullptr;  // an element of m_ContextStack
    std::string m_Writer;
    int m_Indentation = 0;
    int m_IndentValue = 4;
    bool m_PrettyPrint = false;
    bool m_Validate = false;  // checks of the write order; never enabled
};

}  // namespace VAvivozozo
