#include "engine/io/Zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/Errors.h"
#include "engine/io/Files.h"

namespace fs = std::filesystem;

namespace engine::zip {
namespace {

std::string Quote(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

std::string ErrnoText(int err) {
    return std::generic_category().message(err);
}

std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// Opening failures that come from the file system rather than from the archive's content.
bool IsIoCode(int code) {
    return code == ZIP_ER_NOENT || code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_SEEK ||
           code == ZIP_ER_TELL || code == ZIP_ER_MEMORY;
}

// A file descriptor closed on scope exit.
struct FileHandle {
    int fd = -1;
    ~FileHandle() {
        if (fd >= 0) ::close(fd);
    }
};

void WriteFully(int fd, const uint8_t* data, size_t size, const std::string& what) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError("cannot write " + what + ": " + ErrnoText(errno));
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

bool Exists(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Waits until everything written to the file system that holds `path` is on disk.
void SyncFileSystem(const fs::path& path) {
    FileHandle h{::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (h.fd < 0 || ::syncfs(h.fd) != 0)
        throw IoError("cannot flush " + path.string() + ": " + ErrnoText(errno));
}

zip_t* Z(void* p) {
    return static_cast<zip_t*>(p);
}
zip_file_t* F(void* p) {
    return static_cast<zip_file_t*>(p);
}

}  // namespace

// ---- EntryStream ----

EntryStream::EntryStream(void* file, std::string label, uint64_t size)
    : m_file(file), m_label(std::move(label)), m_size(size) {}

EntryStream::EntryStream(EntryStream&& other) noexcept
    : m_file(std::exchange(other.m_file, nullptr)),
      m_label(std::move(other.m_label)),
      m_size(other.m_size),
      m_read(other.m_read) {}

EntryStream& EntryStream::operator=(EntryStream&& other) noexcept {
    if (this != &other) {
        Close();
        m_file = std::exchange(other.m_file, nullptr);
        m_label = std::move(other.m_label);
        m_size = other.m_size;
        m_read = other.m_read;
    }
    return *this;
}

EntryStream::~EntryStream() {
    Close();
}

void EntryStream::Close() {
    if (m_file) zip_fclose(F(m_file));
    m_file = nullptr;
}

size_t EntryStream::Read(void* buffer, size_t size) {
    if (!m_file) throw InvalidOperation("zip entry stream is closed");
    if (size == 0) return 0;
    // Ask for at most one byte more than the central directory records, so that an entry whose data runs
    // longer (a bomb that lies about its size) is caught at once instead of filling the disk.
    uint64_t left = m_size - m_read;
    uint64_t ask = std::min<uint64_t>(size, left + 1);
    zip_int64_t n = zip_fread(F(m_file), buffer, ask);
    if (n < 0) throw FormatError(m_label + " is damaged: " + zip_file_strerror(F(m_file)));
    if (static_cast<uint64_t>(n) > left)
        throw FormatError(m_label + " holds more data than its recorded size");
    m_read += static_cast<uint64_t>(n);
    return static_cast<size_t>(n);
}

// ---- Reader ----

Reader Reader::Open(const fs::path& path) {
    Reader r;
    r.m_path = path;
    r.m_label = path.string();
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) throw IoError("cannot open zip archive " + r.m_label + ": " + ec.message());
    // libzip reads an empty file as an empty archive; an empty file is a failed download, not an archive.
    if (size == 0) throw FormatError("zip archive " + r.m_label + " is empty (0 bytes), not a zip archive");
    r.OpenPath();
    r.Load();
    return r;
}

Reader Reader::FromBytes(std::vector<uint8_t> bytes) {
    Reader r;
    r.m_label = "archive in memory";
    if (bytes.empty()) throw FormatError("zip archive in memory is empty (0 bytes), not a zip archive");
    r.m_bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    r.OpenBytes();
    r.Load();
    return r;
}

Reader Reader::Reopen() const {
    Reader r;
    r.m_bytes = m_bytes;
    r.m_path = m_path;
    r.m_label = m_label;
    if (m_bytes)
        r.OpenBytes();
    else
        r.OpenPath();
    zip_int64_t count = zip_get_num_entries(Z(r.m_zip), 0);
    if (count < 0 || static_cast<size_t>(count) != m_entries.size())
        throw FormatError("zip archive " + m_label + " changed while it was read");
    r.m_entries = m_entries;
    r.m_byName = m_byName;
    return r;
}

void Reader::OpenPath() {
    int code = 0;
    m_zip = zip_open(m_path.c_str(), ZIP_RDONLY, &code);
    if (!m_zip) {
        std::string text = "cannot open zip archive " + m_label + ": " + ZipErrorText(code);
        if (IsIoCode(code)) throw IoError(text);
        throw FormatError(text);
    }
}

void Reader::OpenBytes() {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(m_bytes->data(), m_bytes->size(), 0, &error);
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!m_zip) zip_source_free(source);
    }
    if (!m_zip) {
        std::string text = "cannot open zip archive in memory: " + std::string(zip_error_strerror(&error));
        int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        if (code == ZIP_ER_MEMORY) throw IoError(text);
        throw FormatError(text);
    }
    zip_error_fini(&error);
}

void Reader::Load() {
    zip_int64_t count = zip_get_num_entries(Z(m_zip), 0);
    if (count < 0) throw FormatError("cannot read zip archive " + m_label + ": " + zip_strerror(Z(m_zip)));
    m_entries.reserve(static_cast<size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(Z(m_zip), static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME)) {
            throw FormatError("zip archive " + m_label + " has a damaged entry " + std::to_string(i) + ": " +
                              zip_strerror(Z(m_zip)));
        }
        Entry e;
        e.name = st.name;
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        e.isFolder = !e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\');
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(Z(m_zip), static_cast<zip_uint64_t>(i), 0, &system,
                                             &attributes) == 0) {
            if (system == ZIP_OPSYS_UNIX) {
                mode_t kind = (attributes >> 16) & S_IFMT;
                if (kind == S_IFLNK)
                    e.isSymlink = true;
                else if (kind == S_IFDIR)
                    e.isFolder = true;
                else if (kind != 0 && kind != S_IFREG)
                    e.isSpecial = true;
            } else if (attributes & 0x10) {  // the MS-DOS folder attribute
                e.isFolder = true;
            }
        }
        m_byName[e.name] = m_entries.size();  // a later duplicate replaces an earlier one
        m_entries.push_back(std::move(e));
    }
}

Reader::Reader(Reader&& other) noexcept
    : m_zip(std::exchange(other.m_zip, nullptr)),
      m_bytes(std::move(other.m_bytes)),
      m_path(std::move(other.m_path)),
      m_label(std::move(other.m_label)),
      m_entries(std::move(other.m_entries)),
      m_byName(std::move(other.m_byName)) {}

Reader& Reader::operator=(Reader&& other) noexcept {
    if (this != &other) {
        Close();
        m_zip = std::exchange(other.m_zip, nullptr);
        m_bytes = std::move(other.m_bytes);
        m_path = std::move(other.m_path);
        m_label = std::move(other.m_label);
        m_entries = std::move(other.m_entries);
        m_byName = std::move(other.m_byName);
    }
    return *this;
}

Reader::~Reader() {
    Close();
}

void Reader::Close() {
    if (m_zip) zip_discard(Z(m_zip));  // read-only: nothing to write back
    m_zip = nullptr;
}

const Entry& Reader::At(size_t index) const {
    if (index >= m_entries.size()) {
        throw ArgumentError("zip entry index " + std::to_string(index) + " out of range (archive has " +
                            std::to_string(m_entries.size()) + " entries)");
    }
    return m_entries[index];
}

std::optional<size_t> Reader::Find(std::string_view name) const {
    auto it = m_byName.find(std::string(name));
    if (it == m_byName.end()) return std::nullopt;
    return it->second;
}

EntryStream Reader::OpenEntry(size_t index) {
    const Entry& e = At(index);
    std::string label = "zip entry " + Quote(e.name) + " of " + m_label;
    zip_file_t* file = zip_fopen_index(Z(m_zip), index, 0);
    if (!file) throw FormatError("cannot read " + label + ": " + zip_strerror(Z(m_zip)));
    return EntryStream(file, std::move(label), e.size);
}

std::vector<uint8_t> Reader::ReadAll(size_t index) {
    EntryStream stream = OpenEntry(index);
    std::vector<uint8_t> out;
    // The recorded size is outside data: reserve at most 64 MiB up front and grow as the data really comes.
    out.reserve(static_cast<size_t>(std::min<uint64_t>(stream.Size(), uint64_t{64} << 20)));
    uint8_t buffer[65536];
    while (size_t n = stream.Read(buffer, sizeof buffer))
        out.insert(out.end(), buffer, buffer + n);
    return out;
}

// ---- Writer ----

void Writer::Add(Item item) {
    for (const auto& i : m_items) {
        if (i.name == item.name)
            throw ArgumentError("zip writer: entry " + Quote(item.name) + " added twice");
    }
    m_items.push_back(std::move(item));
}

void Writer::AddFile(std::string name, std::span<const uint8_t> data, Method method) {
    if (name.empty() || name.back() == '/') throw ArgumentError("zip writer: bad file name " + Quote(name));
    Add({std::move(name), std::vector<uint8_t>(data.begin(), data.end()), method, false});
}

void Writer::AddFile(std::string name, std::string_view data, Method method) {
    AddFile(std::move(name), std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()), method);
}

void Writer::AddFolder(std::string name) {
    if (name.empty() || name == "/") throw ArgumentError("zip writer: bad folder name " + Quote(name));
    if (name.back() != '/') name += '/';
    Add({std::move(name), {}, Method::Store, true});
}

std::vector<uint8_t> Writer::Bytes() const {
    if (m_items.empty()) {
        // libzip writes nothing at all for an archive without entries; an empty archive is its end record.
        std::vector<uint8_t> end(22, 0);
        end[0] = 'P', end[1] = 'K', end[2] = 5, end[3] = 6;
        return end;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) {
        zip_error_fini(&error);
        throw IoError("zip writer: out of memory");
    }
    zip_source_keep(target);
    struct Release {
        zip_source_t* s;
        ~Release() { zip_source_free(s); }
    } release{target};

    zip_t* za = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!za) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw IoError("zip writer: " + text);
    }
    zip_error_fini(&error);
    auto fail = [&](const std::string& what) {
        std::string text = "zip writer: " + what + ": " + zip_strerror(za);
        zip_discard(za);
        throw IoError(text);
    };
    constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
    for (const auto& item : m_items) {
        zip_int64_t index;
        if (item.folder) {
            index = zip_dir_add(za, item.name.c_str(), ZIP_FL_ENC_UTF_8);
            if (index < 0) fail("cannot add " + Quote(item.name));
        } else {
            zip_source_t* data = zip_source_buffer(za, item.data.data(), item.data.size(), 0);
            if (!data) fail("cannot add " + Quote(item.name));
            index = zip_file_add(za, item.name.c_str(), data, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(data);
                fail("cannot add " + Quote(item.name));
            }
            if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index),
                                         item.method == Method::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                         0) != 0) {
                fail("cannot set the method of " + Quote(item.name));
            }
        }
        auto i = static_cast<zip_uint64_t>(index);
        zip_uint32_t mode = item.folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
        if (zip_file_set_dostime(za, i, 0, kDosDate, 0) != 0 ||
            zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX,
                                             (mode << 16) | (item.folder ? 0x10 : 0)) != 0) {
            fail("cannot set the attributes of " + Quote(item.name));
        }
    }
    if (zip_close(za) != 0) fail("cannot write the archive");

    if (zip_source_open(target) != 0) throw IoError("zip writer: cannot read back the archive");
    std::vector<uint8_t> out;
    zip_source_seek(target, 0, SEEK_END);
    zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    if (size > 0) {
        out.resize(static_cast<size_t>(size));
        zip_int64_t n = zip_source_read(target, out.data(), out.size());
        if (n != size) out.clear();
    }
    zip_source_close(target);
    if (out.empty()) throw IoError("zip writer: cannot read back the archive");
    return out;
}

void Writer::Write(const fs::path& path) const {
    files::WriteAllBytes(path.string(), Bytes());
}

// ---- Extraction ----

namespace {

struct Planned {
    size_t index;
    fs::path path;  // absolute, under the target
    bool folder;
    bool replaces = false;  // a file of that name is there already
    bool skipped = false;   // a later entry has the same path, so this one is not written
};

[[noreturn]] void Refuse(const std::string& archive, std::string_view name, std::string_view why) {
    throw FormatError("zip archive " + archive + " refused: entry " + Quote(name) + " " + std::string(why));
}

// The entry's path relative to the target, with "\" read as a separator and "." and empty parts dropped;
// refused when it is absolute or climbs with "..".
std::vector<std::string> RelativeParts(const std::string& archive, const std::string& name) {
    std::string n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    if (n.starts_with('/')) Refuse(archive, name, "has an absolute path");
    if (n.size() >= 2 && n[1] == ':' && std::isalpha(static_cast<unsigned char>(n[0]))) {
        Refuse(archive, name, "has an absolute path");
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= n.size()) {
        size_t end = n.find('/', start);
        if (end == std::string::npos) end = n.size();
        std::string part = n.substr(start, end - start);
        if (part == "..") Refuse(archive, name, "leaves the target folder");
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

std::string Join(const std::vector<std::string>& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    return out;
}

// Checks every entry against the rules and the folder's present content, and returns what to create.
std::vector<Planned> Plan(Reader& archive, const fs::path& root, const ExtractOptions& options) {
    const std::string& label = archive.Label();
    std::vector<Planned> plan;
    std::set<std::string> files, folders;
    std::unordered_map<std::string, size_t> fileAt;  // a file's relative path -> its latest place in the plan
    const std::string prefix = root.string().ends_with('/') ? root.string() : root.string() + "/";
    uint64_t total = 0;
    for (size_t i = 0; i < archive.Count(); ++i) {
        const Entry& e = archive.At(i);
        if (e.isSymlink) Refuse(label, e.name, "is a symbolic link");
        if (e.isSpecial) Refuse(label, e.name, "is neither a file nor a folder");
        std::vector<std::string> parts = RelativeParts(label, e.name);
        if (parts.empty()) {
            if (!e.isFolder) Refuse(label, e.name, "has no file name");
            continue;  // the target folder itself
        }
        for (size_t n = 1; n < parts.size(); ++n)
            folders.insert(Join(parts, n));
        std::string rel = Join(parts, parts.size());
        (e.isFolder ? folders : files).insert(rel);
        fs::path full = root / rel;
        if (!full.lexically_normal().string().starts_with(prefix)) {
            Refuse(label, e.name, "leaves the target folder");
        }
        if (!e.isFolder) {
            if (__builtin_add_overflow(total, e.size, &total)) total = UINT64_MAX;
            auto [at, first] = fileAt.try_emplace(rel, plan.size());
            if (!first) {
                plan[at->second].skipped = true;
                at->second = plan.size();
            }
        }
        plan.push_back({i, std::move(full), e.isFolder});
    }
    for (const auto& f : files) {
        if (folders.count(f)) Refuse(label, f, "is both a file and a folder");
    }
    // What is already on disk: no path may pass through or end at a symbolic link, and nothing may stand
    // where a folder or a file must go.
    for (const auto& f : folders) {
        struct stat st;
        if (::lstat((root / f).c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) Refuse(label, f, "passes through a symbolic link in the target folder");
        if (!S_ISDIR(st.st_mode)) Refuse(label, f, "needs a folder where the target folder holds a file");
    }
    for (const auto& f : files) {
        struct stat st;
        if (::lstat((root / f).c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) Refuse(label, f, "would replace a symbolic link in the target folder");
        if (!S_ISREG(st.st_mode)) Refuse(label, f, "would replace a folder or a special file");
        plan[fileAt.at(f)].replaces = true;
    }
    if (total > options.maxTotalSize) {
        throw FormatError("zip archive " + label + " refused: its files add up to " + std::to_string(total) +
                          " bytes, more than the limit of " + std::to_string(options.maxTotalSize));
    }
    fs::path existing = root;
    while (!Exists(existing) && existing.has_relative_path())
        existing = existing.parent_path();
    std::error_code ec;
    fs::space_info space = fs::space(existing, ec);
    if (!ec && total > space.available) {
        throw IoError("zip archive " + label + " needs " + std::to_string(total) + " bytes, but " +
                      root.string() + " has only " + std::to_string(space.available) + " free");
    }
    return plan;
}

void MakeFolders(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) throw IoError("cannot create folder " + path.string() + ": " + ec.message());
}

// Whether files created with mode 0644 come out as 0644: the process's umask, read from the kernel's
// status file (setting and restoring it would race other threads); when unknown, every file is fchmod-ed.
bool UmaskKeeps0644() {
    FILE* f = std::fopen("/proc/self/status", "re");
    if (!f) return false;
    char line[256];
    bool keeps = false;
    while (std::fgets(line, sizeof line, f)) {
        unsigned mask = 0;
        if (std::sscanf(line, "Umask: %o", &mask) == 1) {
            keeps = (mask & 0644) == 0;
            break;
        }
    }
    std::fclose(f);
    return keeps;
}

// One thread per processor, up to 4: beyond that the file system's own locks on creating files (and the C
// library's time zone lock, taken as libzip converts each entry's time stamp) serialise the threads, and
// more of them only contend (5 000 small files: 4 threads took 0.45 of one thread's time, 8 threads 0.5,
// 15 threads 1.1).
unsigned DefaultThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

// Names of temporary files; unique within the process, and `O_EXCL` skips one left by another process.
std::atomic<uint64_t> g_tempNumber{0};

// One extraction shared by its threads. Files are handed out in central-directory order; each thread writes
// the files it takes with its own reader and buffer. A file written is put in place by whichever thread
// finds every entry before it in place ("committed"): a replacement is renamed over the old file then, so
// that a failure at an earlier entry never leaves a later one's new content in place. Folder entries are
// made at the same point, in order. What lies beyond the committed part when the extraction ends (stopped
// or failed) is removed.
class Extraction {
public:
    Extraction(Reader& archive, std::vector<Planned> plan, const ExtractOptions& options)
        : m_archive(archive), m_plan(std::move(plan)), m_options(options), m_state(m_plan.size()) {
        for (size_t i = 0; i < m_plan.size(); ++i) {
            if (!m_plan[i].folder && !m_plan[i].skipped) m_files.push_back(i);
        }
        m_exactMode = !UmaskKeeps0644();
    }

    ExtractResult Run(const fs::path& root) {
        m_made.insert(root.string());
        unsigned threads = m_options.threads ? m_options.threads : DefaultThreads();
        threads = static_cast<unsigned>(std::clamp<size_t>(threads, 1, std::max<size_t>(m_files.size(), 1)));
        // Every buffer is made here, so that a thread that runs has nothing left to fail on but its files.
        std::vector<std::vector<uint8_t>> buffers(threads, std::vector<uint8_t>(m_options.bufferSize));
        {
            std::vector<std::jthread> helpers;
            helpers.reserve(threads - 1);
            for (unsigned i = 1; i < threads; ++i) {
                try {
                    helpers.emplace_back([this, &buffer = buffers[i]] {
                        // A helper that cannot open the archive again leaves its share to the others.
                        std::optional<Reader> own;
                        try {
                            own.emplace(m_archive.Reopen());
                        } catch (const std::exception&) {
                            return;
                        }
                        Work(*own, buffer);
                    });
                } catch (const std::system_error&) {
                    break;  // no more threads to be had: fewer do the work
                }
            }
            Work(m_archive, buffers[0]);
        }  // joined
        {
            std::unique_lock lock(m_mutex);
            Advance(lock);  // folders and skipped entries after the last file
        }
        RemoveUncommitted();
        if (m_error) std::rethrow_exception(m_error);
        if (m_committed < m_plan.size()) return ExtractResult::Stopped;
        return ExtractResult::Completed;
    }

private:
    enum class State : uint8_t { Pending, Written, Failed };
    struct Slot {
        State state = State::Pending;
        std::string temp;  // a written replacement's temporary path, until it is renamed into place
    };

    // Whether the entry at `index` is not to be written (any more): a stop, or a failure at an earlier entry.
    bool Abandoned(size_t index) const {
        return m_options.stop.stop_requested() || index > m_firstFailure.load(std::memory_order_acquire);
    }

    void Work(Reader& reader, std::vector<uint8_t>& buffer) {
        for (;;) {
            size_t k = m_next.fetch_add(1, std::memory_order_relaxed);
            if (k >= m_files.size()) return;
            size_t at = m_files[k];
            if (Abandoned(m_plan[at].index)) return;  // every later file is abandoned too
            try {
                std::string temp;
                if (!WriteFile(reader, m_plan[at], buffer, temp)) return;
                std::unique_lock lock(m_mutex);
                m_state[at].state = State::Written;
                m_state[at].temp = std::move(temp);
                Advance(lock);
            } catch (...) {
                std::lock_guard lock(m_mutex);
                m_state[at].state = State::Failed;
                Fail(at, std::current_exception());
                return;
            }
        }
    }

    // Records the failure of the plan's item `at` (with m_mutex held); the earliest entry's failure is the
    // extraction's.
    void Fail(size_t at, std::exception_ptr error) {
        size_t index = m_plan[at].index;
        if (index < m_firstFailure.load(std::memory_order_relaxed)) {
            m_error = std::move(error);
            m_firstFailure.store(index, std::memory_order_release);
        }
    }

    // Puts in place, in order, what is ready after the committed part; `lock` holds m_mutex. One thread at a
    // time does it, the lock let go while it renames (the slow part over an install), so that the others
    // keep writing; a thread that finds another committing leaves what it wrote for that one to take.
    void Advance(std::unique_lock<std::mutex>& lock) {
        if (m_committing) return;
        m_committing = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } release{m_committing};
        while (m_committed < m_plan.size() && !m_options.stop.stop_requested()) {
            const size_t at = m_committed;
            const Planned& item = m_plan[at];
            Slot& slot = m_state[at];
            if (item.folder) {
                try {
                    MakeFolder(item.path);
                } catch (...) {
                    Fail(at, std::current_exception());
                    break;
                }
            } else if (!item.skipped) {
                if (slot.state != State::Written) break;
                if (!slot.temp.empty()) {
                    lock.unlock();
                    int failed = ::rename(slot.temp.c_str(), item.path.c_str()) != 0 ? errno : 0;
                    lock.lock();
                    if (failed) {
                        Fail(at, std::make_exception_ptr(IoError("cannot rename into " + item.path.string() +
                                                                 ": " + ErrnoText(failed))));
                        break;
                    }
                    slot.temp.clear();
                }
            }
            m_committed = at + 1;
            if (m_options.progress) {
                uint64_t done = m_committed < m_plan.size() ? m_plan[m_committed].index : m_archive.Count();
                m_options.progress->done.store(done, std::memory_order_release);
            }
        }
    }

    // Removes the files written beyond the committed part: new files, and the temporaries of replacements.
    void RemoveUncommitted() {
        for (size_t i = m_committed; i < m_plan.size(); ++i) {
            const Slot& slot = m_state[i];
            if (slot.state != State::Written) continue;
            ::unlink(slot.temp.empty() ? m_plan[i].path.c_str() : slot.temp.c_str());
        }
    }

    // Makes a folder once for the whole extraction; any thread.
    void MakeFolder(const fs::path& path) {
        std::string key = path.string();
        {
            std::lock_guard lock(m_madeMutex);
            if (m_made.count(key)) return;
        }
        MakeFolders(path);
        std::lock_guard lock(m_madeMutex);
        m_made.insert(std::move(key));
    }

    // Writes one file: under its own name where none was, else under a temporary name returned in `temp`.
    // Returns false when abandoned part-way; whatever was written of it is then removed, as on a throw.
    bool WriteFile(Reader& reader, const Planned& item, std::vector<uint8_t>& buffer, std::string& temp) {
        MakeFolder(item.path.parent_path());
        EntryStream stream = reader.OpenEntry(item.index);
        constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
        struct Output {
            int fd = -1;
            std::string path;  // removed unless kept
            ~Output() {
                if (fd >= 0) ::close(fd);
                if (!path.empty()) ::unlink(path.c_str());
            }
        } out;
        if (!item.replaces) {
            out.fd = ::open(item.path.c_str(), kFlags, 0644);
            if (out.fd >= 0)
                out.path = item.path.string();
            else if (errno != EEXIST)
                throw IoError("cannot create " + item.path.string() + ": " + ErrnoText(errno));
            // else a file appeared there since the plan: replace it like any other
        }
        if (out.fd < 0) {
            std::string folder = item.path.parent_path().string();
            for (;;) {
                std::string name = folder + "/.ghzip." + std::to_string(::getpid()) + "." +
                                   std::to_string(g_tempNumber.fetch_add(1, std::memory_order_relaxed));
                out.fd = ::open(name.c_str(), kFlags, 0644);
                if (out.fd >= 0) {
                    out.path = std::move(name);
                    break;
                }
                if (errno != EEXIST)
                    throw IoError("cannot create a file in " + folder + ": " + ErrnoText(errno));
            }
        }
        if (m_exactMode) ::fchmod(out.fd, 0644);
        for (;;) {
            if (Abandoned(item.index)) return false;
            size_t n = stream.Read(buffer.data(), buffer.size());
            if (n == 0) break;
            WriteFully(out.fd, buffer.data(), n, item.path.string());
        }
        // Making it durable is left to the one sync at the end of the extraction; a flush here costs one
        // disk write per file (a reinstall of 5 000 small files took 36 s instead of under one).
        const bool temporary = out.path != item.path.string();
        int fd = std::exchange(out.fd, -1);
        if (::close(fd) != 0) throw IoError("cannot write " + item.path.string() + ": " + ErrnoText(errno));
        if (temporary) temp = out.path;
        out.path.clear();  // kept: put in place or removed by the extraction
        return true;
    }

    Reader& m_archive;
    std::vector<Planned> m_plan;
    const ExtractOptions& m_options;
    bool m_exactMode = true;      // fchmod every file to 0644
    std::vector<size_t> m_files;  // places in the plan of the files to write, in order
    std::atomic<size_t> m_next{0};
    std::atomic<size_t> m_firstFailure{SIZE_MAX};  // the index of the earliest entry that failed

    std::mutex m_mutex;  // guards what follows
    std::vector<Slot> m_state;
    size_t m_committed = 0;     // items of the plan in place, in order
    bool m_committing = false;  // a thread is in Advance
    std::exception_ptr m_error;

    std::mutex m_madeMutex;
    std::set<std::string> m_made;  // folders known to be there
};

}  // namespace

ExtractResult ExtractAll(Reader& archive, const fs::path& target, const ExtractOptions& options) {
    if (options.bufferSize == 0) throw ArgumentError("zip extraction: buffer size 0");
    if (options.progress) {
        options.progress->done.store(0, std::memory_order_relaxed);
        options.progress->total.store(archive.Count(), std::memory_order_release);
    }
    // The target's own path may pass through links (it is the caller's choice); nothing below it may.
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::absolute(target), ec);
    if (ec) throw IoError("cannot open folder " + target.string() + ": " + ec.message());
    std::vector<Planned> plan = Plan(archive, root, options);
    MakeFolders(root);
    bool writes = !plan.empty();
    ExtractResult result = Extraction(archive, std::move(plan), options).Run(root);
    if (result == ExtractResult::Stopped) return result;
    // Make the extraction durable before reporting it done: the new files and the folders that hold their
    // names. One sync of the target's file system does that with one journal commit, where a flush per
    // file costs one each (seconds for thousands of small files).
    if (writes) SyncFileSystem(root);
    return ExtractResult::Completed;
}

ExtractResult ExtractAll(const fs::path& archive, const fs::path& target, const ExtractOptions& options) {
    Reader reader = Reader::Open(archive);
    return ExtractAll(reader, target, options);
}

}  // namespace engine::zip
