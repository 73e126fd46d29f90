#pragma once
// Where assets are stored: a bundle (a zip archive with an index, held in memory) or a folder of files (the
// built-in resources, folder-backed bundles). Sources hold no engine objects, so loader threads read from
// them; the AssetStore builds the objects on the main thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Bytes.h"
#include "engine/assets/AssetKind.h"
#include "engine/io/Zip.h"

namespace engine {

// One asset as a source lists it.
struct SourceEntry {
    std::string name;  // asset name, case kept ("Launch", "Main.lua")
    std::string file;  // the file name it was made from ("Launch.prefab", "Main.lua.bytes")
    AssetKind kind = AssetKind::TextAsset;
    std::string type;        // dotted type of a resource asset, when the source records it
    std::string location;    // zip entry name, or full file path
    uint64_t size = 0;       // stored size in bytes
    std::string inlineData;  // the stored form itself, for entries a folder derives from a side file
    std::string scope;       // folder prefix of the name that found it ("Share/"), for names it refers to
    // Unique within its source.
    std::string Key() const { return location + "#" + KindName(kind); }
};

// Whether a requested name names an entry: the name or the file name, ASCII case ignored. `lowerRequest` is
// the request already lower-cased.
bool NameMatches(std::string_view lowerRequest, const SourceEntry& entry);
// The request without its last extension ("tips_item.prefab" -> "tips_item"), or empty when it has none.
std::string WithoutExtension(std::string_view name);

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // For messages: the bundle's path, "bundle in memory", or the folder.
    virtual const std::string& Label() const = 0;
    // The entries a name selects, in the source's order: by name or file name, else (when none does) by the
    // name without its extension. Main thread (a folder source reads the folder).
    virtual std::vector<SourceEntry> Find(std::string_view name) const = 0;
    // Every entry, in order. Main thread.
    virtual std::vector<SourceEntry> All() const = 0;
    // The stored bytes of an entry. Any thread. Throws engine::IoError or engine::FormatError.
    virtual Bytes Read(const SourceEntry& entry) const = 0;
    // Whether the entries and their stored forms never change (a bundle's index): then an asset that failed
    // to load is not tried again, and Find may also be called from the loader thread.
    virtual bool Fixed() const { return false; }
};

// ---- bundles

inline constexpr const char* kBundleIndexEntry = "index.json";
inline constexpr const char* kBundleFormatName = "gamehost.bundle";
inline constexpr int kBundleFormatVersion = 1;

struct BundleIndex {
    std::string name;  // the bundle name the packer recorded (may be empty)
    std::vector<SourceEntry> assets;
};

// Parses the index text of a bundle (docs/formats.md, "Asset bundles"). Throws engine::FormatError naming the
// member at fault; never quotes the input.
BundleIndex ParseBundleIndex(std::string_view text);

// A bundle held wholly in memory: its zip archive, its index checked against the archive's entries.
class BundleSource final : public AssetSource {
public:
    // Throws engine::FormatError for bytes that are not a bundle: not a zip archive, no or a bad index,
    // another format version, an index entry that names a missing archive entry or disagrees with its size.
    BundleSource(Bytes bytes, std::string label);

    const std::string& Label() const override { return m_label; }
    const BundleIndex& Index() const { return m_index; }
    std::vector<SourceEntry> Find(std::string_view name) const override;
    std::vector<SourceEntry> All() const override { return m_index.assets; }
    Bytes Read(const SourceEntry& entry) const override;
    bool Fixed() const override { return true; }

private:
    std::string m_label;
    mutable std::mutex m_mutex;  // the archive reader serves one thread at a time
    mutable std::optional<zip::Reader> m_zip;
    BundleIndex m_index;
    std::unordered_map<std::string, std::vector<size_t>> m_byName;  // lower-cased name and file name
};

// ---- folders

// The entries one file gives: its kind from its side file "<file>.meta" or its extension (KindFromFileName),
// plus a sprite when the side file asks for one. Empty for a file of no known kind and for side files
// themselves. Throws engine::FormatError for a side file that does not parse, naming it.
std::vector<SourceEntry> ClassifyFile(const std::string& path);

// The files of a folder, found by name when asked (so that a file written after the source was made is
// found). Names may hold "/" to reach into sub-folders ("Command/CommandTool"); a name that would leave the
// folder finds nothing.
class FolderSource final : public AssetSource {
public:
    // `root` gives the folder at each look-up (the built-in resources follow the device's data folder).
    explicit FolderSource(std::function<std::string()> root, std::string label);
    const std::string& Label() const override { return m_label; }
    std::vector<SourceEntry> Find(std::string_view name) const override;
    // The files directly in the folder.
    std::vector<SourceEntry> All() const override;
    Bytes Read(const SourceEntry& entry) const override;

private:
    std::function<std::string()> m_root;
    std::string m_label;
};

// ---- counters of file use, for tests that must show a load was served without reading a file again

struct FileCounters {
    int opens = 0;  // bundle opens asked for this file
    int reads = 0;  // times the file's bytes were read from disk
};
// The counters of a file (by its canonical path).
FileCounters CountersFor(const std::filesystem::path& file);
void ResetFileCounters();
namespace detail {
std::string CounterKey(const std::filesystem::path& file);
void CountOpen(const std::string& key);
void CountRead(const std::string& key);
// Reads a whole file and counts the read. Throws engine::IoError.
Bytes ReadCountedFile(const std::string& path);
}  // namespace detail

}  // namespace engine
