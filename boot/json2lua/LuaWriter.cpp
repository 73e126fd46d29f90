#include "boot/json2lua/LuaWriter.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "engine/Errors.h"

namespace VAvivozozo {
namespace {

// Bytes that cannot stand as they are between double quotes of a Lua string: the quote and the backslash
// would end the string or start an escape, a line break ends it, and other control bytes are made visible.
constexpr bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\' || c == 0x7F;
}

// The reserved words of Lua 5.1, plus "goto", which LuaJIT also reserves; `s` is lower-case letters only.
bool IsReservedWord(std::string_view s) {
    if (s.size() < 2 || s.size() > 8) return false;
    auto any = [s](std::initializer_list<std::string_view> words) {
        for (auto w : words)
            if (s == w) return true;
        return false;
    };
    switch (s[0]) {
        case 'a':
            return s == "and";
        case 'b':
            return s == "break";
        case 'd':
            return s == "do";
        case 'e':
            return any({"else", "elseif", "end"});
        case 'f':
            return any({"false", "for", "function"});
        case 'g':
            return s == "goto";
        case 'i':
            return any({"if", "in"});
        case 'l':
            return s == "local";
        case 'n':
            return any({"nil", "not"});
        case 'o':
            return s == "or";
        case 'r':
            return any({"repeat", "return"});
        case 't':
            return any({"then", "true"});
        case 'u':
            return s == "until";
        case 'w':
            return s == "while";
        default:
            return false;
    }
}

// What a byte may be in a Lua name: kLower and kOther may start one, kDigit only follow.
enum : uint8_t { kNot = 0, kLower = 1, kOther = 2, kDigit = 3 };
constexpr std::array<uint8_t, 256> kNameBytes = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = kLower;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = kOther;
    t['_'] = kOther;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = kDigit;
    return t;
}();

// A key that can be written bare: [A-Za-z_][A-Za-z0-9_]*, not a reserved word.
bool IsLuaName(std::string_view s) {
    if (s.empty()) return false;
    uint8_t first = kNameBytes[static_cast<unsigned char>(s[0])];
    if (first == kNot || first == kDigit) return false;
    bool lower = true;  // reserved words are lower-case letters only
    for (char c : s) {
        uint8_t k = kNameBytes[static_cast<unsigned char>(c)];
        if (k == kNot) return false;
        lower &= k == kLower;
    }
    return !(lower && IsReservedWord(s));
}

// Characters of UTF-8 text: every byte that is not a continuation byte.
int CharCount(std::string_view s) {
    int n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The string runs ahead of the text by this much: its zero fill is done in steps that stay in the cache
// the text is written through next.
constexpr size_t kStep = 64u << 10;

}  // namespace

// Appends `s` escaped for a double-quoted Lua string: \" \\ \n \r, and every other control byte as a
// three-digit decimal escape (three digits, so that a digit after it is not read as part of it). Bytes from
// 0x80 up (UTF-8) are kept as they are.
void LuaWriter::AppendEscaped(std::string_view s) {
    size_t run = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (!NeedsEscape(c)) continue;
        Append(s.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"':
                Append("\\\"");
                break;
            case '\\':
                Append("\\\\");
                break;
            case '\n':
                Append("\\n");
                break;
            case '\r':
                Append("\\r");
                break;
            default: {
                char esc[4] = {'\\', static_cast<char>('0' + c / 100), static_cast<char>('0' + c / 10 % 10),
                               static_cast<char>('0' + c % 10)};
                Append(std::string_view(esc, 4));
            }
        }
    }
    Append(s.substr(run));
}

void LuaWriter::Grow(size_t bytes) {
    size_t need = m_Length + bytes;
    size_t size = m_Writer.size() + kStep;
    if (size < need) size = need;
    // Past the capacity the string moves to a buffer of at least twice the size.
    if (size > m_Writer.capacity() && size < 2 * m_Writer.capacity()) size = 2 * m_Writer.capacity();
    m_Writer.resize(size);
}

void LuaWriter::Reserve(size_t bytes) {
    if (m_Length + bytes > m_Writer.capacity()) m_Writer.reserve(m_Length + bytes);
}

LuaWriter::LuaWriter() {
    m_ContextStack.reserve(16);
    m_ContextStack.emplace_back();
    m_Depth = 1;
    m_CurrentContext = &m_ContextStack[0];
}

void LuaWriter::Push(bool inArray) {
    WriterContext ctx;
    ctx.InArray = inArray;
    ctx.InObject = !inArray;
    if (m_Depth < m_ContextStack.size())
        m_ContextStack[m_Depth] = ctx;
    else
        m_ContextStack.push_back(ctx);
    m_CurrentContext = &m_ContextStack[m_Depth++];
    if (m_PrettyPrint) Indent();
}

void LuaWriter::Pop() {
    --m_Depth;
    // After the outermost table closes, the closed context stays current.
    if (m_Depth > 1) {
        m_CurrentContext = &m_ContextStack[m_Depth - 1];
        m_CurrentContext->ExpectingValue = false;
    }
    if (m_PrettyPrint) Unindent();
}

void LuaWriter::WriteObjectStart() {
    DoValidation(Condition::NotAProperty);
    PutNewline();
    Put("{");
    Push(false);
}

void LuaWriter::WriteObjectEnd() {
    if (m_Depth <= 1) throw engine::InvalidOperation("LuaWriter: no table is open");
    DoValidation(Condition::InObject);
    PutNewline(false);
    Pop();
    Put("}");
}

void LuaWriter::WriteArrayStart() {
    DoValidation(Condition::NotAProperty);
    PutNewline();
    Put("{");
    Push(true);
}

void LuaWriter::WriteArrayEnd() {
    if (m_Depth <= 1) throw engine::InvalidOperation("LuaWriter: no table is open");
    DoValidation(Condition::InArray);
    PutNewline(false);
    Pop();
    Put("}");
}

void LuaWriter::WritePropertyName(std::string_view propertyName) {
    DoValidation(Condition::Property);
    PutNewline();
    int length;
    if (IsLuaName(propertyName)) {
        Put(propertyName);
        length = static_cast<int>(propertyName.size());
    } else {
        Put("[\"");
        size_t start = m_Length - 2;
        AppendEscaped(propertyName);
        Append("\"]");
        length = CharCount(std::string_view(m_Writer.data() + start, m_Length - start));
    }
    WriterContext& ctx = *m_CurrentContext;
    if (m_PrettyPrint) {
        if (ctx.Padding < length) ctx.Padding = length;
        AppendSpaces(static_cast<size_t>(ctx.Padding - length + 1));
        Append("= ");
    } else {
        Append('=');
    }
    ctx.ExpectingValue = true;
}

void LuaWriter::WriteString(std::string_view str) {
    DoValidation(Condition::Value);
    PutNewline();
    Put("");
    Append('"');
    AppendEscaped(str);
    Append('"');
    m_CurrentContext->ExpectingValue = false;
}

void LuaWriter::WriteRaw(std::string_view str) {
    Append(str);
}

void LuaWriter::PutNewlineRaw() {
    if (m_PrettyPrint) Append('\n');
}

}  // namespace VAvivozozo
