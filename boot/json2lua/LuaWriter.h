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
//
// The text grows in one buffer: Reserve sizes it ahead (a converter reserves from its input's size), and the
// string's length runs ahead of the text in steps of 64 KiB, so a token is copied in without a check of the
// string's own and the buffer is only moved when the text outgrows what was reserved.
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    void Write(std::string_view str) {
        DoValidation(Condition::Value);
        PutNewline();
        Put(str);
        m_CurrentContext->ExpectingValue = false;
    }
    // A string value, quoted and escaped where needed.
    void WriteString(std::string_view str);
    // Text appended as it stands, with no separator or indentation.
    void WriteRaw(std::string_view str);
    // A line break, in the pretty form only.
    void PutNewlineRaw();
    // Room for `bytes` more of text without moving the buffer.
    void Reserve(size_t bytes);

    bool PrettyPrint() const { return m_PrettyPrint; }
    void PrettyPrint(bool on) { m_PrettyPrint = on; }

    // The text written so far.
    const std::string& ToString() const& {
        m_Writer.resize(m_Length);
        return m_Writer;
    }
    // The text written so far, moved out of a writer that is done.
    std::string ToString() && {
        m_Writer.resize(m_Length);
        return std::move(m_Writer);
    }
    // Bytes of text written so far.
    size_t Length() const { return m_Length; }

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
        if (addComma && m_CurrentContext->Count > 1) Append(',');
        if (m_PrettyPrint) Append('\n');
    }
    void Put(std::string_view str) {
        if (m_PrettyPrint && !m_CurrentContext->ExpectingValue && m_Indentation > 0)
            AppendSpaces(static_cast<size_t>(m_Indentation));
        Append(str);
    }

    // The buffer: text in m_Writer[0, m_Length), the string's length at least that (the rest is room).
    char* Room(size_t bytes) {
        if (m_Writer.size() - m_Length < bytes) Grow(bytes);
        return m_Writer.data() + m_Length;
    }
    void Append(char c) {
        *Room(1) = c;
        ++m_Length;
    }
    void Append(std::string_view s) {
        Copy(Room(s.size()), s.data(), s.size());
        m_Length += s.size();
    }
    // memcpy for the short tokens most are, in fixed-size moves the compiler inlines (two overlapping ones
    // cover 4 to 16 bytes).
    static void Copy(char* to, const char* from, size_t n) {
        if (n - 4 <= 12) {
            if (n >= 8) {
                uint64_t head, tail;
                std::memcpy(&head, from, 8);
                std::memcpy(&tail, from + n - 8, 8);
                std::memcpy(to, &head, 8);
                std::memcpy(to + n - 8, &tail, 8);
            } else {
                uint32_t head, tail;
                std::memcpy(&head, from, 4);
                std::memcpy(&tail, from + n - 4, 4);
                std::memcpy(to, &head, 4);
                std::memcpy(to + n - 4, &tail, 4);
            }
        } else if (n < 4) {
            if (n > 0) to[0] = from[0];
            if (n > 1) to[1] = from[1];
            if (n > 2) to[2] = from[2];
        } else {
            std::memcpy(to, from, n);
        }
    }
    void AppendSpaces(size_t n) {
        std::memset(Room(n), ' ', n);
        m_Length += n;
    }
    void AppendEscaped(std::string_view s);
    void Grow(size_t bytes);
    void Push(bool inArray);
    void Pop();

    // Contexts live in m_ContextStack[0, m_Depth); index 0 is the root. A closed context stays stored until
    // the next table start reuses its slot, so it can remain current after the outermost table closes.
    std::vector<WriterContext> m_ContextStack;
    size_t m_Depth = 0;
    WriterContext* m_CurrentContext = nullptr;  // an element of m_ContextStack
    mutable std::string m_Writer;               // ToString trims the room off
    size_t m_Length = 0;
    int m_Indentation = 0;
    int m_IndentValue = 4;
    bool m_PrettyPrint = false;
    bool m_Validate = false;  // checks of the write order; never enabled
};

}  // namespace VAvivozozo
