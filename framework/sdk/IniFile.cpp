/*
 * Turns INI text into sections held in first-seen order, and back into text. Both Load overloads
 * gather bytes, decode them and end in LoadText, which passes key lines through LoadValue into the
 * section last opened. Both Save overloads take their text from GetContents, which throws before
 * any output exists if a name, key or value cannot be stored. Sections live behind unique_ptr, so
 * pointers to them outlast growth of the map.
 */
#include "framework/sdk/IniFile.h"

#include "engine/Errors.h"
#include "engine/text/Text.h"

namespace KVPublic {
namespace {

using Cmp = CaseInsensitiveStringComparer;

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

// Given " Url = a=b", the key is "Url" and the value " a=b". Outer spaces stay in the value;
// IniValue::GetString can trim them on reading.
IniFile::KeyValue IniFile::LoadValue(std::string_view line) {
    KeyValue kv;
    size_t eq = line.find('=');
    // "=a=b" holds no key: the second "=" is not tried.
    if (eq == std::string_view::npos || eq == 0) return kv;
    std::string_view key = Cmp::Trim(line.substr(0, eq));
    if (key.empty()) return kv;
    kv.found = true;
    kv.key = std::string(key);
    kv.val = std::string(line.substr(eq + 1));
    return kv;
}

void IniFile::Load(const std::string& path) {
    std::vector<uint8_t> bytes = engine::files::ReadAllBytes(path);
    LoadText(engine::text::DecodeText(bytes));
}

void IniFile::Load(engine::Stream& stream) {
    std::vector<uint8_t> bytes;
    try {
        uint8_t buf[16384];
        for (size_t n; (n = stream.Read(buf)) > 0;)
            bytes.insert(bytes.end(), buf, buf + n);
    } catch (...) {
        stream.Close();
        throw;
    }
    // Outside the try, so a Close that throws is not followed by a second one.
    stream.Close();
    LoadText(engine::text::DecodeText(bytes));
}

IniSection& IniFile::Replace(std::string_view name, IniSection section) {
    // The held object is overwritten, not exchanged for a new one, so references handed out by
    // operator[] stay valid and show the new content.
    if (std::unique_ptr<IniSection>* held = m_sections.Find(name)) {
        **held = std::move(section);
        return **held;
    }
    return *m_sections.Set(name, std::make_unique<IniSection>(std::move(section)));
}

void IniFile::LoadText(std::string_view input) {
    // Declared outside the block below because input becomes a view into it.
    std::string valid;
    if (!engine::text::IsValidUtf8(input)) {
        valid = engine::text::ToValidUtf8(engine::AsBytes(input));
        input = valid;
    }
    IniSection* current = nullptr;
    size_t pos = 0;
    while (pos < input.size()) {
        size_t end = input.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = input.size();
        std::string_view line = input.substr(pos, end - pos);
        pos = end;
        // CR LF is one break: in "a\r\nb" pos goes from 1 to 3.
        if (pos < input.size())
            pos += (input[pos] == '\r' && pos + 1 < input.size() && input[pos + 1] == '\n') ? 2 : 1;

        std::string_view trimmed = Cmp::TrimStart(line);
        if (trimmed.empty()) continue;
        if (trimmed.front() == '[') {
            size_t close = trimmed.find(']');
            // An unclosed header does not end the current section, so the keys after it still go
            // there.
            if (close == std::string_view::npos) continue;
            // A repeated header starts its section afresh: "[A]", "x=1", "[a]", "y=2" leave one
            // section A holding only y.
            current = &Replace(Cmp::Trim(trimmed.substr(1, close - 1)), IniSection());
            continue;
        }
        // Keys before the first header have no section and are dropped.
        if (!current || trimmed.front() == ';') continue;
        KeyValue kv = LoadValue(line);
        if (kv.found) current->m_values.Set(kv.key, IniValue(std::move(kv.val)));
    }
}

std::string IniFile::GetContents() const {
    // Everything is checked before anything is written.
    for (const auto& [name, section] : m_sections) {
        // Sections left out of the output are not checked either, so a bad name on one does not
        // block saving.
        if (section->Count() == 0 && !SaveEmptySections) continue;
        if (HasLineBreak(name) || name.find(']') != std::string::npos)
            throw engine::ArgumentError("an INI section name cannot hold a line break or \"]\": " + name);
        for (const auto& [key, value] : *section) {
            if (key.empty() || HasLineBreak(key) || key.find('=') != std::string::npos ||
                key.front() == ';' || key.front() == '[' || Cmp::Trim(key).size() != key.size())
                throw engine::ArgumentError(
                    "the INI key \"" + key + "\" of section \"" + name +
                    "\" would not read back (empty, a line break, \"=\", a leading \";\" or "
                    "\"[\", or white space at an end)");
            if (value.Value && HasLineBreak(*value.Value))
                throw engine::ArgumentError("the value of INI key \"" + key + "\" of section \"" + name +
                                            "\" holds a line break");
        }
    }
    std::string out;
    for (const auto& [name, section] : m_sections) {
        if (section->Count() == 0 && !SaveEmptySections) continue;
        out += '[';
        // LoadText trims names, so a section held as " A " comes back as "A".
        out += Cmp::Trim(name);
        out += "]\n";
        for (const auto& [key, value] : *section) {
            out += key;
            out += '=';
            // A null value is written as "key=" and reads back as empty text, not null.
            if (value.Value) out += *value.Value;
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

void IniFile::Save(const std::string& path, int mode) const {
    engine::files::WriteAllText(path, GetContents(), mode);
}

void IniFile::Save(engine::Stream& stream) const {
    std::string text;
    try {
        // Inside the try so that the stream is closed even when GetContents refuses the document.
        text = GetContents();
        stream.Write(engine::AsBytes(text));
    } catch (...) {
        stream.Close();
        throw;
    }
    stream.Close();
}

IniSection* IniFile::TryGetSection(std::string_view name) {
    auto* p = m_sections.Find(name);
    return p ? p->get() : nullptr;
}

const IniSection* IniFile::TryGetSection(std::string_view name) const {
    auto* p = m_sections.Find(name);
    return p ? p->get() : nullptr;
}

void IniFile::Add(std::string_view section) {
    Add(section, IniSection());
}

void IniFile::Add(std::string_view section, IniSection value) {
    // Checked first because the map's Set would silently replace the section.
    if (m_sections.Contains(section))
        throw engine::ArgumentError("an item with the same key has already been added: " +
                                    std::string(section));
    m_sections.Set(section, std::make_unique<IniSection>(std::move(value)));
}

std::vector<std::string> IniFile::Keys() const {
    std::vector<std::string> out;
    for (const auto& [name, s] : m_sections)
        out.push_back(name);
    return out;
}

IniSection& IniFile::operator[](std::string_view name) {
    if (IniSection* s = TryGetSection(name)) return *s;
    return *m_sections.Set(name, std::make_unique<IniSection>());
}

void IniFile::Set(std::string_view name, IniSection section) {
    Replace(name, std::move(section));
}

}  // namespace KVPublic
