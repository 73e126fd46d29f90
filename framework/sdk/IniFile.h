#pragma once
// KVPublic::IniFile: one INI document in memory, the INI syntax of the whole system (update manifests, patch
// lists, the keychain backup). Sections and keys compare ignoring letter case and keep the order and the
// letter case of their first insertion. Syntax and writing rules: docs/formats.md, "INI documents".
//
// Loading never fails on content (a line that fits no rule is skipped) and merges at section level: a section
// named in the text replaces the one held, others stay. Saving refuses (engine::ArgumentError, nothing
// written) what would not read back as held: a line break in a key, value or section name, "]" in a section
// name, and a key that is empty, holds "=", starts with ";" or "[", or has white space at either end.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/Files.h"
#include "engine/io/Stream.h"
#include "framework/sdk/CaseInsensitiveStringComparer.h"
#include "framework/sdk/FoldedOrderedMap.h"
#include "framework/sdk/IniSection.h"

namespace KVPublic {

class IniFile {
public:
    using CaseInsensitiveStringComparer = KVPublic::CaseInsensitiveStringComparer;

    // Whether sections without keys are written; false unless set.
    bool SaveEmptySections = false;

    // The file's bytes decoded by their byte-order mark (UTF-8 without one; the mark removed; ill-formed
    // sequences become U+FFFD), then parsed. A missing or unreadable file is an engine::IoError; what was
    // held stays.
    void Load(const std::string& path);
    // The same from a stream, which is closed afterwards (also on failure).
    void Load(engine::Stream& stream);
    // Parses UTF-8 text (the lines of a reader): lines end at LF, CR or CR LF.
    void LoadText(std::string_view text);

    // Writes the document atomically (engine::files::WriteAllBytes) with the given file mode.
    void Save(const std::string& path, int mode = engine::files::kKeepMode) const;
    // Writes the document's UTF-8 bytes to the stream, then closes it.
    void Save(engine::Stream& stream) const;
    // The text Save writes.
    std::string GetContents() const;

    // The key/value split of a line: the first "=" that is not the line's first character; the key trimmed,
    // the value everything after the "=". A line whose key is blank once trimmed (" =x") holds no key, as one
    // that starts with "=": an empty key would never be written back, so keeping it would make every later
    // save of the document fail.
    struct KeyValue {
        bool found = false;
        std::string key;
        std::string val;
    };
    static KeyValue LoadValue(std::string_view line);

    bool ContainsSection(std::string_view name) const { return m_sections.Contains(name); }
    IniSection* TryGetSection(std::string_view name);
    const IniSection* TryGetSection(std::string_view name) const;
    // A new empty section; engine::ArgumentError when the name is present already.
    void Add(std::string_view section);
    void Add(std::string_view section, IniSection value);
    bool Remove(std::string_view name) { return m_sections.Remove(name); }
    void Clear() { m_sections.Clear(); }
    size_t Count() const { return m_sections.Count(); }
    std::vector<std::string> Keys() const;

    // The indexer: the section of that name, created empty (and added) when missing. The reference stays
    // valid while the section is held.
    IniSection& operator[](std::string_view name);
    // The indexer's set: stores a copy of the section under the name, replacing any section of that name
    // (which keeps its place and the letter case of its name).
    void Set(std::string_view name, IniSection section);

    // (name, section) pairs in order; the section is a std::unique_ptr<IniSection>.
    auto begin() const { return m_sections.begin(); }
    auto end() const { return m_sections.end(); }

private:
    IniSection& Replace(std::string_view name, IniSection section);

    FoldedOrderedMap<std::unique_ptr<IniSection>> m_sections;
};

}  // namespace KVPublic
