/*
 * Finds assets by name and reads their stored bytes, either from a zip bundle held in memory or
 * from a folder of loose files. Find returns SourceEntry values, and Read of the same source turns
 * one into bytes through its location or inline data. A bundle is checked against its JSON index
 * once, in the constructor, and then answers from a name map; a folder is listed again at each
 * lookup, and side files can set a kind or add a sprite. File reads are tallied in one table
 * shared by the process, under its own mutex.
 */
#include "engine/assets/AssetSource.h"

#include <system_error>

#include "engine/Errors.h"
#include "engine/io/Files.h"
#include "engine/java/PackagedAssets.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"

namespace engine {

bool NameMatches(std::string_view lowerRequest, const SourceEntry& e) {
    return text::EqualsIgnoreCase(lowerRequest, e.name) || text::EqualsIgnoreCase(lowerRequest, e.file);
}

// Gives an empty text when the last segment has no extension, which callers take as "no second
// lookup to try". "ui/hero.png" gives "ui/hero"; ".png" gives nothing.
std::string WithoutExtension(std::string_view name) {
    size_t dot = name.rfind('.');
    size_t slash = name.rfind('/');
    if (dot == std::string_view::npos || dot == 0 || (slash != std::string_view::npos && dot <= slash + 1))
        return {};
    return std::string(name.substr(0, dot));
}

// ================================================================ bundle index

namespace {

[[noreturn]] void IndexFault(const std::string& where, const std::string& why) {
    throw FormatError("bundle index: " + where + ": " + why);
}

}  // namespace

// Strict by design of its checks: unknown members, wrong types and duplicates all throw, with the
// position in the message, such as "assets[2].size". Nothing is returned from a partly valid
// index.
BundleIndex ParseBundleIndex(std::string_view textIn) {
    Json j;
    try {
        j = json::Parse(textIn);
    } catch (const FormatError& e) {
        throw FormatError(std::string("bundle index is not valid JSON: ") + e.what());
    }
    if (!j.is_object()) IndexFault("(top)", "expected an object");
    auto format = j.find("format");
    if (format == j.end() || !format->is_string() || format->get<std::string>() != kBundleFormatName)
        IndexFault("format", std::string("expected \"") + kBundleFormatName + "\"");
    auto version = j.find("version");
    if (version == j.end() || !version->is_number_integer()) IndexFault("version", "expected an integer");
    // Format and version are checked before the assets are looked at, so an index of another
    // version is reported as such and not as a list of odd members.
    if (version->get<int64_t>() != kBundleFormatVersion)
        throw FormatError("bundle format version " + version->dump() +
                          " is not supported (this host reads version " +
                          std::to_string(kBundleFormatVersion) + ")");
    BundleIndex index;
    if (auto n = j.find("name"); n != j.end()) {
        if (!n->is_string()) IndexFault("name", "expected a text");
        index.name = n->get<std::string>();
    }
    auto assets = j.find("assets");
    if (assets == j.end() || !assets->is_array()) IndexFault("assets", "expected an array");
    // Maps name and kind to the index of the entry that took them first.
    std::unordered_map<std::string, size_t> seen;
    for (size_t i = 0; i < assets->size(); ++i) {
        const Json& a = (*assets)[i];
        std::string where = "assets[" + std::to_string(i) + "]";
        if (!a.is_object()) IndexFault(where, "expected an object");
        SourceEntry e;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            if (k == "name" || k == "file" || k == "entry" || k == "type" || k == "kind") {
                if (!v.is_string()) IndexFault(where + "." + k, "expected a text");
                std::string s = v.get<std::string>();
                // JSON can carry a NUL as an escape, so it is refused here before the text becomes
                // a name or archive path.
                if (s.find('\0') != std::string::npos) IndexFault(where + "." + k, "holds a NUL character");
                if (k == "name")
                    e.name = std::move(s);
                else if (k == "file")
                    e.file = std::move(s);
                else if (k == "entry")
                    e.location = std::move(s);
                else if (k == "type")
                    e.type = std::move(s);
                else {
                    auto kind = KindFromName(s);
                    if (!kind) IndexFault(where + ".kind", "unknown asset kind");
                    e.kind = *kind;
                }
            } else if (k == "size") {
                // A negative or fractional number is not an unsigned one and ends here.
                if (!v.is_number_unsigned()) IndexFault(where + ".size", "expected a byte count");
                e.size = v.get<uint64_t>();
            } else {
                IndexFault(where, "unknown member \"" + k + "\"");
            }
        }
        if (e.name.empty()) IndexFault(where + ".name", "expected an asset name");
        // Presence of kind and size is asked of the JSON, not of the entry's fields, since a size
        // of 0 is a valid value and would look the same as a missing one.
        if (!a.contains("kind")) IndexFault(where + ".kind", "expected an asset kind");
        if (e.location.empty()) IndexFault(where + ".entry", "expected an archive entry name");
        if (!a.contains("size")) IndexFault(where + ".size", "expected a byte count");
        // Without a file name the asset's name stands in, so later comparisons never meet an empty
        // one.
        if (e.file.empty()) e.file = e.name;
        // One name may serve several kinds, so a texture and a sprite can both be "Hero". The ids
        // "hero#Texture2D" and "hero#Sprite" differ, while "HERO" and "hero" of one kind clash.
        std::string id = text::AsciiLower(e.name) + "#" + KindName(e.kind);
        if (!seen.emplace(id, i).second)
            IndexFault(where, "a second asset named \"" + e.name + "\" of kind " + KindName(e.kind));
        index.assets.push_back(std::move(e));
    }
    return index;
}

// ================================================================ bundles in memory

BundleSource::BundleSource(Bytes bytes, std::string label) : m_label(std::move(label)) {
    // Opening the archive catches the wider Error, so that any engine failure there reaches the
    // caller as a FormatError naming the bundle.
    try {
        m_zip.emplace(zip::Reader::FromBytes(std::move(bytes)));
    } catch (const Error& e) {
        throw FormatError("bundle " + m_label + " is not a bundle (not a readable zip archive): " + e.what());
    }
    try {
        auto indexAt = m_zip->Find(kBundleIndexEntry);
        if (!indexAt) throw FormatError(std::string("it has no ") + kBundleIndexEntry);
        // The size is compared before the entry is unpacked, so an oversized index costs no
        // memory. The limit is 16 << 20, or 16777216 bytes.
        if (m_zip->Size(*indexAt) > (uint64_t{16} << 20))
            throw FormatError("its index is larger than 16 MiB");
        Bytes indexBytes = m_zip->ReadAll(*indexAt);
        m_index = ParseBundleIndex(AsText(indexBytes));
        // Every indexed entry must exist in the archive, be a file and have the stated size. This
        // makes a mismatch fail at opening instead of at some later load.
        for (size_t i = 0; i < m_index.assets.size(); ++i) {
            const SourceEntry& e = m_index.assets[i];
            auto at = m_zip->Find(e.location);
            if (!at || m_zip->IsFolder(*at))
                throw FormatError("its index names the entry \"" + e.location + "\" for the asset \"" +
                                  e.name + "\", which the archive does not hold");
            if (m_zip->Size(*at) != e.size)
                throw FormatError("its index gives the entry \"" + e.location + "\" " +
                                  std::to_string(e.size) + " bytes, the archive " +
                                  std::to_string(m_zip->Size(*at)));
            // The map holds positions in m_index.assets under lowered keys, so that list must not
            // be reordered or shortened afterwards.
            m_byName[text::AsciiLower(e.name)].push_back(i);
            if (!text::EqualsIgnoreCase(e.file, e.name)) m_byName[text::AsciiLower(e.file)].push_back(i);
        }
    } catch (const FormatError& e) {
        // Catches what the checks above and the index parser throw, and puts the bundle's label in
        // front.
        throw FormatError("bundle " + m_label + " is damaged: " + e.what());
    }
}

// Returns every kind stored under the name, in index order; picking one is left to the caller.
// Empty when nothing matches.
std::vector<SourceEntry> BundleSource::Find(std::string_view name) const {
    std::vector<SourceEntry> out;
    auto collect = [&](const std::string& lower) {
        auto it = m_byName.find(lower);
        if (it == m_byName.end()) return;
        std::vector<size_t> order = it->second;
        std::sort(order.begin(), order.end());
        for (size_t i : order)
            out.push_back(m_index.assets[i]);
    };
    std::string lower = text::AsciiLower(name);
    // An entry whose name and file name both match is listed once: the file name is only indexed when it
    // differs from the name.
    collect(lower);
    // Only a request with no direct match is tried without its extension, so an asset really named
    // "hero.v2" wins over one named "hero".
    if (out.empty()) {
        std::string stem = WithoutExtension(lower);
        if (!stem.empty()) collect(stem);
    }
    return out;
}

Bytes BundleSource::Read(const SourceEntry& entry) const {
    // Reads of the one archive take turns. Find takes no lock, as it uses only the index and map
    // filled by the constructor.
    std::lock_guard lock(m_mutex);
    auto at = m_zip->Find(entry.location);
    if (!at) throw FormatError("bundle " + m_label + " has no entry \"" + entry.location + "\"");
    try {
        return m_zip->ReadAll(*at);
    } catch (const FormatError& e) {
        throw FormatError("bundle " + m_label + " is damaged: " + e.what());
    }
}

// ================================================================ folders

std::vector<SourceEntry> ClassifyFile(const std::string& path) {
    std::string file = files::FileName(path);
    // Hidden files and the side files themselves are never assets; a side file is only read
    // together with the file it describes.
    if (file.empty() || file[0] == '.' || text::EqualsIgnoreCase(files::Extension(file), ".meta")) return {};
    std::optional<AssetKind> kind = KindFromFileName(file);
    std::string metaPath = path + ".meta";
    Json meta = Json::object();
    // The side file is read even when the extension selects no kind, because its "kind" member can
    // make such a file an asset. The same member overrides the extension's choice.
    if (files::FileExists(metaPath)) {
        detail::CountRead(detail::CounterKey(metaPath));
        try {
            meta = json::Parse(files::ReadAllText(metaPath));
        } catch (const FormatError& e) {
            throw FormatError("side file " + metaPath + ": " + e.what());
        }
        if (!meta.is_object()) throw FormatError("side file " + metaPath + ": expected a JSON object");
        for (auto it = meta.begin(); it != meta.end(); ++it)
            if (it.key() != "kind" && it.key() != "sprite")
                throw FormatError("side file " + metaPath + ": unknown member \"" + it.key() + "\"");
        if (auto k = meta.find("kind"); k != meta.end()) {
            // A value that is not a text becomes an empty kind too, so both faults meet in the one
            // check below.
            kind = k->is_string() ? KindFromName(k->get<std::string>()) : std::nullopt;
            if (!kind) throw FormatError("side file " + metaPath + ": \"kind\" is not an asset kind");
        }
    }
    if (!kind) return {};
    std::vector<SourceEntry> out;
    SourceEntry e;
    e.name = files::NameWithoutExtension(file);
    if (e.name.empty()) e.name = file;
    e.file = file;
    e.kind = *kind;
    e.location = path;
    std::error_code ec;
    e.size = std::filesystem::file_size(path, ec);
    out.push_back(e);
    // One picture can yield two entries of the same name. "hero.png" with a "sprite" object gives
    // the Texture2D "hero" and a Sprite "hero" whose JSON is made here.
    if (auto s = meta.find("sprite"); s != meta.end()) {
        if (*kind != AssetKind::Texture2D)
            throw FormatError("side file " + metaPath + ": \"sprite\" is only for textures");
        if (!s->is_object()) throw FormatError("side file " + metaPath + ": \"sprite\" must be an object");
        Json sprite = *s;
        if (sprite.contains("texture"))
            throw FormatError("side file " + metaPath + ": the sprite's texture is the file itself");
        // The sprite refers to its texture by name, so the name must be the one given to the
        // texture's entry above.
        sprite["texture"] = e.name;
        SourceEntry se = e;
        se.kind = AssetKind::Sprite;
        // The suffix keeps the two locations distinct. It is not a path on disk; Read takes the
        // inline data for this entry.
        se.location = path + "#sprite";
        se.inlineData = json::Dump(sprite);
        se.size = se.inlineData.size();
        out.push_back(std::move(se));
    }
    return out;
}

// The root is kept as a function and called at each Find and All, so a changed root takes effect
// at the next lookup.
FolderSource::FolderSource(std::function<std::string()> root, std::string label)
    : m_root(std::move(root)), m_label(std::move(label)) {}

namespace {

// The folder `relative` below `root`, each segment matched exactly or else ignoring ASCII case; empty when
// there is none or the path would leave the root.
std::string ResolveFolder(const std::string& root, std::string_view relative) {
    std::string folder = root;
    if (relative.empty()) return files::FolderExists(folder) ? folder : std::string();
    std::vector<std::string_view> parts;
    // The loop runs once more when the path ends in a slash, giving an empty last part that the
    // next loop skips.
    for (size_t start = 0; start <= relative.size();) {
        size_t slash = relative.find('/', start);
        if (slash == std::string_view::npos) slash = relative.size();
        parts.push_back(relative.substr(start, slash - start));
        start = slash + 1;
    }
    for (std::string_view part : parts) {
        if (part.empty() || part == ".") continue;
        std::string next;
        try {
            // A segment that would climb out of the folder makes JoinInside throw, which is turned
            // into "no such folder".
            next = files::JoinInside(folder, part);
        } catch (const ArgumentError&) {
            return {};
        }
        // The exact spelling is tried first; only if that fails are the folder's children listed
        // and the first one equal but for case taken.
        if (!files::FolderExists(next)) {
            next.clear();
            if (!files::FolderExists(folder)) return {};
            for (const std::string& f : files::ListFolders(folder))
                if (text::EqualsIgnoreCase(files::FileName(f), part)) {
                    next = f;
                    break;
                }
            if (next.empty()) return {};
        }
        folder = std::move(next);
    }
    return folder;
}

}  // namespace

std::vector<SourceEntry> FolderSource::Find(std::string_view name) const {
    // Absolute paths, backslashes and NULs simply find nothing; they do not throw.
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos)
        return {};
    size_t slash = name.rfind('/');
    std::string_view sub = slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
    std::string_view leaf = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") return {};
    std::string folder = ResolveFolder(m_root(), sub);
    if (folder.empty()) return {};
    // Every file of the folder is classified before names are compared, since a side file can
    // decide what an entry is. A malformed side file therefore fails lookups of its neighbours
    // too.
    std::vector<SourceEntry> all;
    for (const std::string& path : files::ListFiles(folder))
        for (SourceEntry& e : ClassifyFile(path))
            all.push_back(std::move(e));
    std::string lower = text::AsciiLower(leaf);
    std::vector<SourceEntry> out;
    for (const SourceEntry& e : all)
        if (NameMatches(lower, e)) out.push_back(e);
    // As in bundles, the extension is dropped only when nothing matched: "hero.tga" then finds
    // entries named "hero". This second pass compares asset names, not file names.
    if (out.empty()) {
        std::string stem = WithoutExtension(lower);
        if (!stem.empty())
            for (const SourceEntry& e : all)
                if (text::EqualsIgnoreCase(stem, e.name)) out.push_back(e);
    }
    // The scope keeps the folder part as the caller wrote it: "ui/icons/hero" gives "ui/icons/",
    // and a plain name gives an empty scope.
    for (SourceEntry& e : out)
        e.scope = sub.empty() ? std::string() : std::string(sub) + "/";
    return out;
}

std::vector<SourceEntry> FolderSource::All() const {
    std::string folder = m_root();
    std::vector<SourceEntry> out;
    // A missing root folder counts as an empty source.
    if (!files::FolderExists(folder)) return out;
    for (const std::string& path : files::ListFiles(folder))
        for (SourceEntry& e : ClassifyFile(path))
            out.push_back(std::move(e));
    return out;
}

Bytes FolderSource::Read(const SourceEntry& entry) const {
    // Entries made from a side file carry their bytes with them, so this path neither touches the
    // disk nor adds to the counters.
    if (!entry.inlineData.empty()) return ToBytes(entry.inlineData);
    return detail::ReadCountedFile(entry.location);
}

// ================================================================ counters

namespace {
struct Counters {
    std::mutex mutex;
    std::unordered_map<std::string, FileCounters> byFile;
};
Counters& C() {
    // Created at first use and never destroyed, so code that runs during static destruction can
    // still count.
    static auto* c = new Counters();
    return *c;
}
}  // namespace

std::string detail::CounterKey(const std::filesystem::path& given) {
    // A path into the application package ("<dataPath>!assets/<name>") names the packaged file.
    std::filesystem::path file = given;
    // The packaged spelling is translated first, so both ways of naming the file lead to one
    // counter.
    if (auto packaged = java::PackagedAssets::FromPackagePath(given.string())) file = *packaged;
    std::error_code ec;
    // The canonical path makes relative, dotted and linked spellings share a key. If the file
    // system reports an error, the path is only tidied as text.
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
    return ec ? file.lexically_normal().string() : p.string();
}

void detail::CountOpen(const std::string& key) {
    std::lock_guard lock(C().mutex);
    // The first use of a key creates its counters at zero. Keys must come from CounterKey, or
    // CountersFor will not find them.
    ++C().byFile[key].opens;
}

void detail::CountRead(const std::string& key) {
    std::lock_guard lock(C().mutex);
    ++C().byFile[key].reads;
}

Bytes detail::ReadCountedFile(const std::string& path) {
    Bytes b = files::ReadAllBytes(path);
    // Counted after the read, so one that throws leaves the counter alone.
    CountRead(CounterKey(path));
    return b;
}

FileCounters CountersFor(const std::filesystem::path& file) {
    // The key is worked out before locking, which keeps file system calls outside the mutex.
    std::string key = detail::CounterKey(file);
    std::lock_guard lock(C().mutex);
    auto it = C().byFile.find(key);
    // Looked up with find so that asking about an unread file adds no entry; it gets fresh
    // counters instead.
    return it == C().byFile.end() ? FileCounters{} : it->second;
}

void ResetFileCounters() {
    std::lock_guard lock(C().mutex);
    C().byFile.clear();
}

}  // namespace engine
