#pragma once
// Zip archives over libzip: a reader (from a file or from bytes), a writer for tools and fixtures, and the
// extraction of a whole archive under a folder, made to run on a worker thread.
//
// A Reader and the EntryStreams it opens belong to one thread at a time; a stream must not outlive its
// reader. Faults: a missing or unreadable file is an engine::IoError; a file or buffer that is not a zip
// archive, a damaged archive or a damaged entry (bad compressed data, wrong checksum, more or less data than
// the central directory records) is an engine::FormatError naming the archive and the entry.
//
// Extraction rules (docs/formats.md, "Zip archives"): every entry name is checked before anything is written,
// and one bad name refuses the whole archive; only regular files and folders are created; entries are
// inflated and written on a pool of threads, each with a reader of its own; a file that replaces one is
// written under a temporary name in its folder and renamed into place.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::zip {

struct Entry {
    std::string name;             // as stored, UTF-8
    uint64_t size = 0;            // uncompressed size recorded in the central directory
    uint64_t compressedSize = 0;  // stored size recorded in the central directory
    bool isFolder = false;        // the name ends with "/" (or "\"), or the entry is marked as a folder
    bool isSymlink = false;       // marked as a Unix symbolic link
    bool isSpecial = false;  // marked as another Unix kind that is neither file nor folder (device, FIFO)
};

// Streamed reading of one entry's uncompressed data.
class EntryStream {
public:
    EntryStream(EntryStream&& other) noexcept;
    EntryStream& operator=(EntryStream&& other) noexcept;
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;
    ~EntryStream();

    // Reads up to `size` bytes into `buffer`; 0 at the end of the entry. Throws engine::FormatError when the
    // entry's data is damaged (checked at the latest when the end is reached).
    size_t Read(void* buffer, size_t size);
    uint64_t Size() const { return m_size; }

private:
    friend class Reader;
    EntryStream(void* file, std::string label, uint64_t size);
    void Close();

    void* m_file = nullptr;  // libzip's zip_file_t (its header is kept out of ours)
    std::string m_label;     // "entry "x" of <archive>", for messages
    uint64_t m_size = 0;
    uint64_t m_read = 0;
};

class Reader {
public:
    // Opens an archive file (kept open while the reader lives).
    static Reader Open(const std::filesystem::path& path);
    // Opens an archive held in memory; the reader keeps the bytes.
    static Reader FromBytes(std::vector<uint8_t> bytes);

    Reader(Reader&& other) noexcept;
    Reader& operator=(Reader&& other) noexcept;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader();

    size_t Count() const { return m_entries.size(); }
    // Entries in central-directory order.
    const std::vector<Entry>& Entries() const { return m_entries; }
    const Entry& At(size_t index) const;
    const std::string& Name(size_t index) const { return At(index).name; }
    bool IsFolder(size_t index) const { return At(index).isFolder; }
    uint64_t Size(size_t index) const { return At(index).size; }
    // The index of the entry with exactly this name; the last one when the name occurs more than once.
    std::optional<size_t> Find(std::string_view name) const;

    EntryStream OpenEntry(size_t index);
    std::vector<uint8_t> ReadAll(size_t index);

    // The archive's path, or "archive in memory", as used in error messages.
    const std::string& Label() const { return m_label; }

    // Another reader of the same archive (the file opened again, or the same bytes), for another thread.
    // It takes this reader's entries; an archive file whose entry count changed since is an
    // engine::FormatError.
    Reader Reopen() const;

private:
    Reader() = default;
    void OpenPath();
    void OpenBytes();
    void Load();
    void Close();

    void* m_zip = nullptr;  // libzip's zip_t
    std::shared_ptr<const std::vector<uint8_t>>
        m_bytes;                   // an archive in memory, shared with reopened readers
    std::filesystem::path m_path;  // an archive file
    std::string m_label;
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t> m_byName;
};

enum class Method { Store, Deflate };

// Builds an archive in memory. Entries are written in the order added, with a fixed time stamp
// (1980-01-01 00:00) so that the same input gives the same bytes.
class Writer {
public:
    // Throws engine::ArgumentError for an empty name, a name ending with "/" or a name already added.
    void AddFile(std::string name, std::span<const uint8_t> data, Method method = Method::Deflate);
    void AddFile(std::string name, std::string_view data, Method method = Method::Deflate);
    // A folder entry; "/" is appended when missing.
    void AddFolder(std::string name);

    size_t Count() const { return m_items.size(); }
    // The archive's bytes.
    std::vector<uint8_t> Bytes() const;
    // Writes the archive to `path` atomically (temporary file in the same folder, flushed, renamed over).
    void Write(const std::filesystem::path& path) const;

private:
    struct Item {
        std::string name;
        std::vector<uint8_t> data;
        Method method = Method::Deflate;
        bool folder = false;
    };
    void Add(Item item);
    std::vector<Item> m_items;
};

// Progress of an extraction, written by the extracting threads and read by any other.
struct ExtractProgress {
    // Entries finished, in central-directory order: n means entries 0 to n-1 are in place. It only rises.
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};  // entries in the archive; set before the first entry is started
};

struct ExtractOptions {
    // Refuse archives whose files add up (by the central directory) to more than this many bytes.
    uint64_t maxTotalSize = uint64_t{4} << 30;
    // The copy buffer of each extracting thread.
    size_t bufferSize = 20480;
    // Threads that inflate and write entries, the calling one included; 0: one per processor of the machine,
    // up to 4 (more only contend for the file system's locks). Never more than the archive has files.
    unsigned threads = 0;
    // Checked before every entry and every buffer; a stop leaves no partial file behind.
    std::stop_token stop;
    ExtractProgress* progress = nullptr;
};

enum class ExtractResult { Completed, Stopped };

// Extracts every entry under `target` (created when missing). Entries are written by several threads at
// once, but the outcome is that of extracting them one by one in central-directory order: a later entry of
// the same name replaces an earlier one (which is then not written at all), and progress counts entries in
// that order. Throws engine::FormatError for a refused or damaged archive and engine::IoError for a failure
// of the file system. A refused archive writes nothing; a damaged entry or a file-system failure stops at
// that entry, leaving the entries before it in place, nothing of the entries after it (a file written ahead
// of it is removed, a replacement not put in place) and no partial file. A file that replaces one is written
// under a temporary name and renamed into place, so a reader sees the old file or the whole new one; a file
// where none was is written under its own name. The files are made durable at once (one sync of the file
// system) before it returns Completed; until then a power loss or a kill can leave any file of the
// extraction empty, partial, old or new, so a caller records an extraction as done only after it completed
// (an extraction run again over what is left puts every file right).
ExtractResult ExtractAll(Reader& archive, const std::filesystem::path& target,
                         const ExtractOptions& options = {});
ExtractResult ExtractAll(const std::filesystem::path& archive, const std::filesystem::path& target,
                         const ExtractOptions& options = {});

}  // namespace engine::zip
