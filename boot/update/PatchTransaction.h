#pragma once
// KVPublic::PatchTransaction: puts one patch into the asset folder all at once, so that the installed files
// are always those of one patch number, the old one or the new one, never a mix (docs/architecture.md,
// "Resource updater", and docs/formats.md, "Patch staging folder and journal").
//
// The resource updater downloads every file of a patch into the staging folder (<persistent data>/
// PatchStaging/files/<path>) and checks its digest there; the asset folder is not touched while it does. When
// every file is in and checked, Commit writes a journal (PatchStaging/journal.ini: the new patch number, the
// digest of every file and which files are new), then moves each file into the asset folder by rename,
// keeping the file it replaces in PatchStaging/backup, then writes the local manifest once (the digests and
// the new "PatchVersion" in one atomic write), and only then removes the journal and the staging folder.
//
// A process killed between the journal and its removal leaves the journal; Recover, run at the next start
// before anything reads the asset folder, finishes the moves and the manifest (every step can be repeated),
// or, when a move cannot be done, puts the kept files back and removes the new ones, so the old patch is what
// stays installed. Nothing moves, goes back or is removed through a symbolic link in the asset folder.
// Without a journal the asset folder holds the old patch whole; staged files are kept for a later attempt,
// which uses a staged file again only after checking its digest.
//
// Main thread only (one patch at a time). Failures are KVPublic::PatchTransaction::Error, naming the file
// (or "update.ini" for the manifest and the journal) and the reason.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Errors.h"

namespace KVPublic {

class PatchTransaction {
public:
    // One checked file of a patch: its key in the patch list and its digest (32 upper-case hexadecimal
    // digits, as the staged file has it).
    struct File {
        std::string key;
        std::string md5;
    };

    class Error : public engine::IoError {
    public:
        Error(std::string key, std::string reason);
        const std::string& Key() const { return m_key; }
        const std::string& Reason() const { return m_reason; }

    private:
        std::string m_key;
        std::string m_reason;
    };

    enum class Recovery {
        None,        // no journal: nothing was half done
        Completed,   // the interrupted patch is installed now
        RolledBack,  // a move could not be done; the old patch is installed again
        Failed,      // neither could be done; the journal stays for the next start (an engine error says why)
    };

    static constexpr const char* kFolderName = "PatchStaging";
    static constexpr const char* kJournalName = "journal.ini";
    static constexpr const char* kManifestKey = "update.ini";

    // <persistent data>/PatchStaging, its journal, the staged files and the kept ones.
    static std::string Folder();
    static std::string JournalPath();
    static std::string StagingFolder();
    static std::string BackupFolder();
    // The asset folder (VAvivozozo::ResourceMgr::AssetsPath).
    static std::string AssetsFolder();

    // The path below the asset folder that a patch-list key names ("/" between folders, "." and empty parts
    // dropped, ".." taking one folder back), or none when the key is empty, absolute, holds a NUL character,
    // names the folder itself or climbs out of it. For the climbing test "\" also counts as a separator, so
    // "..\x" is refused; otherwise "\" is an ordinary character of a file name.
    static std::optional<std::string> RelativePath(std::string_view key);
    // Whether a file can be put at that relative path of the asset folder: "" when it can, else the reason
    // (a symbolic link on the way or at the place, a file where a folder is needed, a folder at the place).
    static std::string CheckTarget(const std::string& relative);
    static std::string TargetPath(const std::string& relative);
    static std::string StagedPath(const std::string& relative);

    // A journal is there: a patch is half installed until Recover has run.
    static bool Pending();

    // Installs the staged files of `files` (every one must be staged, under RelativePath of its key) and
    // records their digests and `patchVersion` in the local manifest, writing "Cover update.ini with version:
    // <n>" to the engine log. A file that cannot be installed is refused before anything moves, and the
    // staged files are kept for a later attempt. A failure after the journal and before the manifest is
    // written puts the asset folder back as it was and removes the staging folder (the next attempt
    // downloads again). Either way the error is thrown and the manifest is unchanged.
    static void Commit(const std::vector<File>& files, int32_t patchVersion);
    // Finishes or undoes a patch that a killed process left half installed; nothing without a journal.
    static Recovery Recover();
    // Removes the staging folder when no patch is pending (staged files no patch will use any more).
    static void Discard();

    // Called after each step of a commit ("journal", "move <key>", "manifest"), for tests that stop a
    // process in the middle. An empty function removes it.
    static void StepHookForTest(std::function<void(std::string_view step)> hook);
};

}  // namespace KVPublic
