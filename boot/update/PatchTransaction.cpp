#include "boot/update/PatchTransaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <set>
#include <system_error>
#include <utility>

#include "boot/update/KVUpdateIni.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "framework/resources/ResourceMgr.h"
#include "framework/sdk/IniFile.h"

namespace KVPublic {
namespace {

constexpr std::string_view kPatchSection = "Patch";
constexpr std::string_view kMd5Section = "MD5";
constexpr std::string_view kNewSection = "New";

std::function<void(std::string_view)>& Hook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}

void Step(std::string_view step) {
    if (Hook()) Hook()(step);
}

std::string SystemText(int err) {
    return std::generic_category().message(err);
}

// What lies at a path, links not followed.
enum class Kind { None, File, Folder, Link, Other };

Kind KindOf(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return Kind::None;
    if (S_ISLNK(st.st_mode)) return Kind::Link;
    if (S_ISREG(st.st_mode)) return Kind::File;
    if (S_ISDIR(st.st_mode)) return Kind::Folder;
    return Kind::Other;
}

void Rename(const std::string& from, const std::string& to, const std::string& key) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw PatchTransaction::Error(key, "cannot move " + from + " to " + to + ": " + SystemText(errno));
}

// Makes the names of files moved into or out of these folders durable.
void SyncFolders(const std::set<std::string>& folders, const std::string& key) {
    for (const std::string& folder : folders) {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) continue;
            throw PatchTransaction::Error(key, "cannot open folder " + folder + ": " + SystemText(errno));
        }
        int rc = ::fsync(fd);
        int err = errno;
        ::close(fd);
        if (rc != 0)
            throw PatchTransaction::Error(key, "cannot flush folder " + folder + ": " + SystemText(err));
    }
}

// The parts of a key split at any of the separators; none when ".." climbs above the start.
std::optional<std::vector<std::string>> Parts(std::string_view key, std::string_view separators) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= key.size()) {
        size_t end = key.find_first_of(separators, start);
        if (end == std::string_view::npos) end = key.size();
        std::string_view part = key.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

std::string FolderOf(const std::string& path) {
    return engine::files::FolderName(path);
}

struct Journal {
    int32_t patchVersion = 0;
    std::vector<PatchTransaction::File> files;
    std::set<std::string> created;  // keys whose target was absent when the journal was written
};

Journal ReadJournal() {
    IniFile doc;
    doc.Load(PatchTransaction::JournalPath());
    Journal j;
    const IniSection* patch = doc.TryGetSection(kPatchSection);
    std::optional<IniValue> version = patch ? patch->TryGetValue("PatchVersion") : std::nullopt;
    if (!version || version->ToInt(-1) < 0)
        throw PatchTransaction::Error(PatchTransaction::kManifestKey, "the journal has no patch number");
    j.patchVersion = version->ToInt(0);
    if (const IniSection* md5 = doc.TryGetSection(kMd5Section))
        for (const auto& [key, value] : *md5)
            j.files.push_back({key, value.GetString()});
    if (const IniSection* created = doc.TryGetSection(kNewSection))
        for (const auto& [key, value] : *created)
            j.created.insert(key);
    return j;
}

std::string RelativeOrThrow(const std::string& key) {
    std::optional<std::string> rel = PatchTransaction::RelativePath(key);
    if (!rel) throw PatchTransaction::Error(key, "the name leaves the asset folder");
    return *rel;
}

// Moves every staged file of the journal into place, the replaced file kept aside. Each move can be
// repeated: a file no longer staged was moved already.
void MoveAll(const Journal& j) {
    std::set<std::string> touched;
    for (const auto& f : j.files) {
        std::string rel = RelativeOrThrow(f.key);
        std::string staged = PatchTransaction::StagedPath(rel);
        if (KindOf(staged) == Kind::None) continue;
        // A journal is read back from the disk: what stands in the way now (a symbolic link above all, which
        // would take the file out of the asset folder) is checked again.
        if (std::string reason = PatchTransaction::CheckTarget(rel); !reason.empty())
            throw PatchTransaction::Error(f.key, reason);
        std::string target = PatchTransaction::TargetPath(rel);
        std::string backup = engine::files::Combine(PatchTransaction::BackupFolder(), rel);
        try {
            engine::files::CreateFolder(FolderOf(target));
            Kind kind = KindOf(target);
            if (kind != Kind::None && kind != Kind::File)
                throw PatchTransaction::Error(f.key, "not a regular file: " + target);
            if (kind == Kind::File && KindOf(backup) == Kind::None) {
                engine::files::CreateFolder(FolderOf(backup));
                Rename(target, backup, f.key);
                touched.insert(FolderOf(backup));
            }
        } catch (const PatchTransaction::Error&) {
            throw;
        } catch (const std::exception& e) {
            throw PatchTransaction::Error(f.key, e.what());
        }
        Rename(staged, target, f.key);
        touched.insert(FolderOf(target));
        Step("move " + f.key);
    }
    SyncFolders(touched, PatchTransaction::kManifestKey);
}

void WriteManifest(const Journal& j) {
    std::vector<std::pair<std::string, std::string>> digests;
    digests.reserve(j.files.size());
    for (const auto& f : j.files)
        digests.emplace_back(f.key, f.md5);
    try {
        KVUpdateIni::UpdatePatchFiles(digests, j.patchVersion);
    } catch (const std::exception& e) {
        throw PatchTransaction::Error(PatchTransaction::kManifestKey, e.what());
    }
}

// Puts the kept files back and removes the files the patch added; the manifest was not written yet. Nothing
// is done through a symbolic link of the asset folder: a file behind one is not the patch's to remove, and a
// kept file that cannot go back stops the undo (the journal stays, and the kept file with it).
void RollBack(const Journal& j) {
    std::set<std::string> touched;
    for (const auto& f : j.files) {
        std::optional<std::string> rel = PatchTransaction::RelativePath(f.key);
        if (!rel) continue;
        std::string target = PatchTransaction::TargetPath(*rel);
        std::string backup = engine::files::Combine(PatchTransaction::BackupFolder(), *rel);
        const std::string inTheWay = PatchTransaction::CheckTarget(*rel);
        try {
            if (KindOf(backup) != Kind::None) {
                if (!inTheWay.empty()) throw PatchTransaction::Error(f.key, inTheWay);
                engine::files::CreateFolder(FolderOf(target));
                Rename(backup, target, f.key);
                touched.insert(FolderOf(target));
            } else if (j.created.count(f.key) && KindOf(PatchTransaction::StagedPath(*rel)) == Kind::None &&
                       inTheWay.empty() && KindOf(target) == Kind::File) {
                // Put there by this patch: the old patch did not have it.
                engine::files::DeleteFile(target);
                touched.insert(FolderOf(target));
            }
        } catch (const PatchTransaction::Error&) {
            throw;
        } catch (const std::exception& e) {
            throw PatchTransaction::Error(f.key, e.what());
        }
    }
    SyncFolders(touched, PatchTransaction::kManifestKey);
}

// The journal goes first (the patch is then done), the staged and kept files after it.
void CleanUp() {
    try {
        engine::files::DeleteFile(PatchTransaction::JournalPath());
        SyncFolders({PatchTransaction::Folder()}, PatchTransaction::kManifestKey);
        engine::files::DeleteFolder(PatchTransaction::Folder());
    } catch (const std::exception& e) {
        engine::log::Warning(std::string("[UpdaterHelper] cannot remove the patch staging folder: ") +
                             e.what());
    }
}

// `after` names the step just done, for the test hook.
void FinishOrRollBack(const Journal& j, const char* after = nullptr) {
    std::optional<PatchTransaction::Error> failure;
    try {
        if (after) Step(after);
        MoveAll(j);
        WriteManifest(j);
    } catch (const PatchTransaction::Error& e) {
        failure = e;
    } catch (const std::exception& e) {
        failure.emplace(PatchTransaction::kManifestKey, e.what());
    }
    if (failure) {
        RollBack(j);
        CleanUp();
        throw *failure;
    }
    // The manifest names the new patch: from here on the patch is installed, whatever happens next.
    Step("manifest");
    CleanUp();
}

}  // namespace

PatchTransaction::Error::Error(std::string key, std::string reason)
    : engine::IoError(key + ": " + reason), m_key(std::move(key)), m_reason(std::move(reason)) {}

std::string PatchTransaction::Folder() {
    return engine::files::Combine(engine::Device().persistentDataPath, kFolderName);
}
std::string PatchTransaction::JournalPath() {
    return engine::files::Combine(Folder(), kJournalName);
}
std::string PatchTransaction::StagingFolder() {
    return engine::files::Combine(Folder(), "files");
}
std::string PatchTransaction::BackupFolder() {
    return engine::files::Combine(Folder(), "backup");
}
std::string PatchTransaction::AssetsFolder() {
    VAvivozozo::ResourceMgr::Instance();  // its first use sets the paths
    return VAvivozozo::ResourceMgr::AssetsPath();
}

std::optional<std::string> PatchTransaction::RelativePath(std::string_view key) {
    if (key.empty() || key.find('\0') != std::string_view::npos) return std::nullopt;
    if (key.front() == '/' || key.front() == '\\') return std::nullopt;
    if (!Parts(key, "/\\")) return std::nullopt;
    std::optional<std::vector<std::string>> parts = Parts(key, "/");
    if (!parts || parts->empty()) return std::nullopt;
    std::string rel;
    for (const auto& p : *parts) {
        if (!rel.empty()) rel += '/';
        rel += p;
    }
    return rel;
}

std::string PatchTransaction::CheckTarget(const std::string& relative) {
    std::string path = AssetsFolder();
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        bool last = end == std::string::npos;
        if (last) end = relative.size();
        path += '/';
        path.append(relative, start, end - start);
        switch (KindOf(path)) {
            case Kind::None:
                return {};
            case Kind::Link:
                return "the path passes through a symbolic link in the asset folder: " + path;
            case Kind::Folder:
                if (last) return "a folder is in the way: " + path;
                break;
            case Kind::File:
                if (!last) return "a file is in the way of a folder: " + path;
                break;
            case Kind::Other:
                return "not a regular file: " + path;
        }
        start = end + 1;
    }
    return {};
}

std::string PatchTransaction::TargetPath(const std::string& relative) {
    return engine::files::Combine(AssetsFolder(), relative);
}

std::string PatchTransaction::StagedPath(const std::string& relative) {
    return engine::files::Combine(StagingFolder(), relative);
}

bool PatchTransaction::Pending() {
    return KindOf(JournalPath()) != Kind::None;
}

void PatchTransaction::Commit(const std::vector<File>& files, int32_t patchVersion) {
    if (Pending()) throw Error(kManifestKey, "an earlier patch is not finished");
    Journal j;
    j.patchVersion = patchVersion;
    IniFile doc;
    doc[kPatchSection].Set("PatchVersion", IniValue(std::to_string(patchVersion)));
    IniSection& md5 = doc[kMd5Section];
    IniSection& created = doc[kNewSection];
    std::set<std::string> stagedFolders;
    for (const auto& f : files) {
        std::string rel = RelativeOrThrow(f.key);
        std::string staged = StagedPath(rel);
        if (KindOf(staged) != Kind::File) throw Error(f.key, "the file is not staged: " + staged);
        if (std::string reason = CheckTarget(rel); !reason.empty()) throw Error(f.key, reason);
        md5.Set(f.key, IniValue(f.md5));
        if (KindOf(TargetPath(rel)) == Kind::None) {
            created.Set(f.key, IniValue("1"));
            j.created.insert(f.key);
        }
        stagedFolders.insert(FolderOf(staged));
        j.files.push_back(f);
    }
    // The staged files were flushed as they were downloaded; their names must be on disk before the journal
    // that points at them.
    SyncFolders(stagedFolders, kManifestKey);
    try {
        // Kept files left by an earlier patch whose clean-up was cut short belong to no patch now; one of
        // them would stop a target from being kept (and be put back in its place by a roll-back).
        engine::files::DeleteFolder(BackupFolder());
        engine::files::CreateFolder(Folder());
        doc.Save(JournalPath());
    } catch (const std::exception& e) {
        throw Error(kManifestKey, std::string("cannot write the patch journal: ") + e.what());
    }
    FinishOrRollBack(j, "journal");
}

PatchTransaction::Recovery PatchTransaction::Recover() {
    if (!Pending()) return Recovery::None;
    Journal j;
    try {
        j = ReadJournal();
    } catch (const std::exception& e) {
        engine::log::Error(std::string("[UpdaterHelper] cannot read the journal of an interrupted patch: ") +
                           e.what());
        return Recovery::Failed;
    }
    try {
        FinishOrRollBack(j);
        engine::log::Info("[UpdaterHelper] finished the interrupted patch " + std::to_string(j.patchVersion));
        return Recovery::Completed;
    } catch (const Error& e) {
        if (Pending()) {
            engine::log::Error(std::string("[UpdaterHelper] cannot finish or undo the interrupted patch: ") +
                               e.what());
            return Recovery::Failed;
        }
        engine::log::Error("[UpdaterHelper] undid the interrupted patch " + std::to_string(j.patchVersion) +
                           ": " + e.what());
        return Recovery::RolledBack;
    } catch (const std::exception& e) {
        engine::log::Error(std::string("[UpdaterHelper] cannot finish or undo the interrupted patch: ") +
                           e.what());
        return Recovery::Failed;
    }
}

void PatchTransaction::Discard() {
    if (Pending()) return;
    try {
        engine::files::DeleteFolder(Folder());
    } catch (const std::exception& e) {
        engine::log::Warning(std::string("[UpdaterHelper] cannot remove the patch staging folder: ") +
                             e.what());
    }
}

void PatchTransaction::StepHookForTest(std::function<void(std::string_view step)> hook) {
    Hook() = std::move(hook);
}

}  // namespace KVPublic
