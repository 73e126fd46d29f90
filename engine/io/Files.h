#pragma once
// The one file helper of the host. Every file the host writes in place of another goes through the atomic
// writers here; every path built from outside text (a script, a manifest, a zip entry, a reply) goes through
// JoinInside.
//
// Paths are UTF-8 texts with "/" as the separator. Failures are engine::IoError whose what() names the path
// and the system's reason; refused arguments are engine::ArgumentError. Functions are safe to call from any
// thread (they share no state), though two threads writing the same file get one or the other whole.
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::files {

// --- Queries ---------------------------------------------------------------------------------------------

bool FileExists(const std::string& path);    // a regular file (symbolic links followed)
bool FolderExists(const std::string& path);  // a folder (symbolic links followed)
int64_t Length(const std::string& path);     // size in bytes of a file

// Creation time: the birth time where the file system records it (statx), else the modification time.
std::chrono::system_clock::time_point CreationTime(const std::string& path);
// The paths ordered newest creation first; equal times in path order.
std::vector<std::string> NewestFirst(std::vector<std::string> paths);

// --- Reading ---------------------------------------------------------------------------------------------

std::vector<uint8_t> ReadAllBytes(const std::string& path);
std::string ReadAllText(const std::string& path);  // the bytes as they are (no decoding, no BOM removal)
// Lines split at "\n", a "\r" before it removed; a final line ending does not start another line.
std::vector<std::string> ReadAllLines(const std::string& path);

// --- Writing ---------------------------------------------------------------------------------------------

// Mode for the atomic writers: kKeepMode gives the new file the mode of the file it replaces, or 0666 less
// the process's umask when there is none. Any other value is the exact mode of the new file (0600 for
// secrets); the temporary file is never more open than that while it is written.
inline constexpr int kKeepMode = -1;

// Atomic replace: the data goes to a temporary file in the target's folder, which is flushed to disk
// (fsync) and renamed over the target; the folder is synced too. Readers see the old or the new contents
// whole, never a mix, and a failure leaves the old file untouched and no temporary behind.
void WriteAllBytes(const std::string& path, std::span<const uint8_t> data, int mode = kKeepMode);
void WriteAllText(const std::string& path, std::string_view text, int mode = kKeepMode);
// The same atomic replace for contents made a piece at a time, so that a large file is converted without
// being held whole: `fill` is called once with a sink that appends its bytes to the temporary. An exception
// from `fill` (or from the sink) leaves the old file untouched and no temporary behind. The target may be
// the file `fill` reads from: it is replaced only after `fill` returns.
using ChunkSink = std::function<void(std::span<const uint8_t>)>;
void WriteChunked(const std::string& path, const std::function<void(const ChunkSink&)>& fill,
                  int mode = kKeepMode);

// Replaces several files as one step, as far as a file system allows: every new content is first written in
// full to a temporary beside its target and flushed to disk; only then are the temporaries renamed over their
// targets, in the order given, and the folders synced. A failure before the first rename (a missing folder, a
// full disk) leaves every old file untouched and no temporary behind. A rename that fails after others have
// succeeded puts the files already replaced back to their old contents (removes those that did not exist)
// before the error is raised, so the files are left all old or all new. The same path twice is an
// ArgumentError. `mode` as for WriteAllBytes.
struct FileText {
    std::string path;
    std::string_view text;
};
void WriteAllTogether(std::span<const FileText> files, int mode = kKeepMode);

// Appends to the file, creating it when missing (not atomic: a crash may leave part of the data).
void AppendAllBytes(const std::string& path, std::span<const uint8_t> data);
void AppendAllText(const std::string& path, std::string_view text);

// Copies a file. The target is replaced atomically (as WriteAllBytes) and takes the source's mode. With
// overwrite false an existing target is an IoError.
void Copy(const std::string& from, const std::string& to, bool overwrite);

// Deletes a file; false when there was none. A folder at the path is an IoError.
bool DeleteFile(const std::string& path);
// Deletes a folder and everything below it (symbolic links are removed, not followed); false when there
// was none. A file at the path is an IoError.
bool DeleteFolder(const std::string& path);
// Creates the folder and any missing parents; an existing folder is fine, a file in the way an IoError.
void CreateFolder(const std::string& path);

// --- Listing ---------------------------------------------------------------------------------------------

// Direct sub-folders / files of a folder (recursive: every one below it), as full paths (folder + "/" +
// name), sorted by path in byte order. The pattern is matched against the name alone: "*" and "*.*" match
// every name; otherwise it is a shell wildcard ('*', '?', "[...]"), case-sensitive, so "*.xlog" is every
// name ending in ".xlog". A missing folder is an IoError. Recursion does not follow linked folders.
std::vector<std::string> ListFolders(const std::string& folder, bool recursive = false);
std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern = "*",
                                   bool recursive = false);

// --- Tests ----------------------------------------------------------------------------------------------

// The `nth` rename from now (1 the next one) that the atomic writers make fails once with EIO; 0 cancels. A
// test shows with it what a failure after the temporaries were written leaves behind.
void FailRenameForTest(int nth);

// --- Path texts (no file system access except CanonicalPath) ---------------------------------------------

// a + "/" + b with one separator; b when a is empty or b is absolute.
std::string Combine(std::string_view a, std::string_view b);
std::string FileName(std::string_view path);              // "a/b.txt" -> "b.txt"; "a/" -> ""
std::string FolderName(std::string_view path);            // "a/b.txt" -> "a"; "b.txt" -> ""; "/b" -> "/"
std::string NameWithoutExtension(std::string_view path);  // "a/b.tar.gz" -> "b.tar"
std::string Extension(std::string_view path);             // "a/b.tar.gz" -> ".gz"; "a/.bashrc" -> ""
bool IsAbsolute(std::string_view path);                   // starts with "/"
// Absolute, with ".", ".." and symbolic links of the existing part resolved; the rest need not exist.
std::string CanonicalPath(const std::string& path);

// base + "/" + relative, for a relative path that comes from outside. Refuses (ArgumentError) an empty or
// absolute relative path, a ".." segment, a backslash and a NUL character; "." and empty segments are
// dropped ("a//./b" joins as "a/b"). The result is always inside base as text; a symbolic link already
// inside base can still point elsewhere, which the caller checks with CanonicalPath where it matters.
std::string JoinInside(std::string_view base, std::string_view relative);

}  // namespace engine::files
