// mkupdate: builds an update of an application's resources for the update server from two folders, OLD (the
// resources every device already has, usually those of the application package) and NEW (the resources to
// reach): the remote update manifest OUT/update.ini and, under OUT/patch/<N>/, the patch list patch.txt and
// the files. Formats: docs/formats.md, "Update manifest and patch list". Exit status: 0 done, 1 a failure,
// 2 a wrong command line.
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "boot/update/FileMD5.h"
#include "boot/update/KVUpdateIni.h"
#include "engine/Errors.h"
#include "engine/io/Files.h"
#include "engine/text/Format.h"
#include "engine/text/Text.h"
#include "framework/sdk/CaseInsensitiveStringComparer.h"
#include "tools/cli/CommandLine.h"
#include "tools/cli/Progress.h"

namespace {

namespace fs = std::filesystem;
using KVPublic::IniValue;
using KVPublic::KVUpdateIni;

constexpr const char* kUsage =
    "usage: mkupdate [options] OLD NEW OUT\n"
    "\n"
    "Builds an update for the update server from two folders laid out as the asset folder (bundle files by\n"
    "their names, in folders): OLD, the resources every device already has (usually those of the\n"
    "application package), and NEW, the resources to reach. It writes\n"
    "  OUT/patch/<N>/patch.txt   the patch list: the MD5 digest and the size of every file of NEW\n"
    "  OUT/patch/<N>/<file>      every file of NEW that is not in OLD with the same content\n"
    "  OUT/update.ini            the remote update manifest, last, once the patch is complete\n"
    "A top-level update.ini in OLD or NEW is the package's manifest copy, not a resource file. OUT may hold\n"
    "earlier patches; they are kept, and the manifest then names the new one.\n"
    "\n"
    "  --patch-version N    the patch number (default: PatchVersion of NEW/update.ini); it must be above "
    "the\n"
    "                       PatchVersion of OLD/update.ini when OLD has one\n"
    "  --app-version V      the application version (default: AppVersion of NEW/update.ini, else of\n"
    "                       OLD/update.ini): two to four numbers joined by \".\"\n"
    "  --common-version N   the common-resource version (default: CommonVersion of NEW/update.ini, else of\n"
    "                       OLD/update.ini, else 0); VersionCode is taken from there too\n"
    "  --base-url URL       the http:// or https:// address the server answers at: the manifest names\n"
    "                       URL/update.ini and URL/patch/<N>. Without it both are relative (\"update.ini\",\n"
    "                       \"patch/<N>\") and the server completes them with its own address (as testkit's\n"
    "                       UpdateServer does)\n"
    "  --set KEY=VALUE      another setting of the manifest: AppUrl, AppPackageMd5, ObbUrl, ObbMd5 or\n"
    "                       VersionCode (repeatable)\n"
    "  --all                ship every file of NEW, also those OLD holds unchanged (for devices that may\n"
    "                       have files of neither OLD nor NEW)\n"
    "  -q, --quiet          no progress on standard error (shown on a terminal: files done of files, bytes)\n"
    "  --version            the version\n"
    "  --help               this text\n"
    "\n"
    "A patch never deletes files on a device: files of OLD that NEW lacks are reported and stay installed.\n"
    "Exit status: 0 done, 1 a failure (the reason on standard error, OUT left as it was), 2 a wrong command\n"
    "line.\n";

// Holds the command line as ParseArguments read it. It keeps what the user gave apart from what
// was left out, and Build fills the gaps from the package manifests.
struct Options {
    std::string oldDir, newDir, outDir;
    // An empty optional means the option was not given, which differs from a given 0: a common
    // version of 0 on the command line still wins over the one in a manifest.
    std::optional<int32_t> patchVersion, commonVersion;
    std::optional<std::string> appVersion, baseUrl;
    std::vector<std::pair<std::string, std::string>> settings;
    bool all = false;
    bool quiet = false;
};

// The keys --set accepts. AppVersion, CommonVersion, PatchVersion and the two URLs are left out
// because Build works them out itself and applies these settings after them, so a key added here
// could put a second value on a derived one.
const std::set<std::string, std::less<>> kExtraSettings = {"AppUrl", "AppPackageMd5", "ObbUrl", "ObbMd5",
                                                           "VersionCode"};

// The range handed to WholeNumber, 0 to INT32_MAX, is what makes the narrowing cast lossless;
// widening it would need a wider result type too.
int32_t Version(std::string_view option, const std::string& text) {
    return static_cast<int32_t>(cli::WholeNumber(option, text, 0, INT32_MAX));
}

// An http:// or https:// address with a host.
bool IsHttpAddress(const std::string& url) {
    // Only the comparison uses the lower-case copy, so a scheme in capitals passes and the caller
    // keeps the address as typed. The size test comes before the index and refuses a bare scheme;
    // a third slash straight after the scheme means an empty host and is refused as well.
    const std::string lower = engine::text::AsciiLower(url);
    for (std::string_view scheme : {"http://", "https://"})
        if (lower.starts_with(scheme) && lower.size() > scheme.size() && lower[scheme.size()] != '/')
            return true;
    return false;
}

// The option callbacks hold references to the local result, so they must run while this function
// is active: everything is registered first, then Parse fills it in, and only after that are the
// settings, the folders and the quiet flag read.
Options ParseArguments(cli::CommandLine& cl, int argc, char** argv) {
    Options o;
    CLI::App& app = cl.App();
    app.add_option_function<std::string>(
        "--patch-version", [&](const std::string& v) { o.patchVersion = Version("--patch-version", v); });
    app.add_option_function<std::string>(
        "--common-version", [&](const std::string& v) { o.commonVersion = Version("--common-version", v); });
    app.add_option_function<std::string>("--app-version", [&](const std::string& v) { o.appVersion = v; });
    // The address is checked while the command line is being read, so a bad one stops the run
    // before any folder is looked at.
    app.add_option_function<std::string>("--base-url", [&](const std::string& v) {
        if (!IsHttpAddress(v))
            throw cli::WrongUse("--base-url must be an http:// or https:// address, not '" + v + "'");
        o.baseUrl = v;
    });
    app.add_flag("--all", o.all);
    std::vector<std::string> settings;
    // A vector option would otherwise go on taking the words after it, so "--set ObbUrl=x OLD NEW
    // OUT" would lose its folders. One value per --set and the take-all policy together let the
    // option be repeated without that.
    app.add_option("--set", settings)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cl.AddQuiet();
    cl.Parse(argc, argv);
    for (const std::string& kv : settings) {
        // The split is at the first "=", so "AppUrl=a?b=c" gives the key AppUrl and the value
        // "a?b=c", and "ObbUrl=" gives an empty value. Without any "=", the key is the whole text
        // and the test for npos stops it before the value is cut out.
        size_t eq = kv.find('=');
        std::string key = kv.substr(0, eq);
        if (eq == std::string::npos || !kExtraSettings.count(key))
            cl.Fail(
                "--set takes KEY=VALUE with KEY one of AppUrl, AppPackageMd5, ObbUrl, ObbMd5, VersionCode, "
                "not '" +
                kv + "'");
        o.settings.emplace_back(key, kv.substr(eq + 1));
    }
    if (cl.Arguments().size() != 3) cl.Fail("give three folders: OLD NEW OUT");
    o.oldDir = cl.Arguments()[0];
    o.newDir = cl.Arguments()[1];
    o.outDir = cl.Arguments()[2];
    o.quiet = cl.Quiet();
    return o;
}

// The resource files of a folder by key (path from the folder with "/"), without the top-level update.ini.
std::map<std::string, fs::path> ResourceFiles(const std::string& folder, std::vector<std::string>& warnings) {
    // Walks the folder and its subfolders and throws at the first entry that cannot be shipped or
    // listed. Build calls it for OLD and NEW alike, so the same naming rules hold for both.
    cli::CheckFolder(folder);
    std::map<std::string, fs::path> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const fs::directory_entry& e = *it;
        std::string key = fs::relative(e.path(), folder).generic_string();
        // This test must come before the next two: is_directory and is_regular_file look at a
        // link's target, so a link to a file would pass as a regular one.
        if (e.is_symlink()) throw cli::FileError(e.path().string(), "a symbolic link cannot be shipped");
        if (e.is_directory()) continue;
        if (!e.is_regular_file()) throw cli::FileError(e.path().string(), "not a regular file");
        // The key is the whole relative path, so only the top-level manifest is left out; a file
        // such as "sub/update.ini" stays a resource.
        if (key == KVUpdateIni::updateInfoFile) continue;
        // The key is written into an ini file, where these characters would be taken as syntax or
        // trimmed away and the name would not read back as the same one. Comparing the size before
        // and after Trim finds white space at either end without changing the key.
        if (key.find('\\') != std::string::npos || key.find('=') != std::string::npos || key.front() == ';' ||
            key.front() == '[' || key.find_first_of("\r\n") != std::string::npos ||
            KVPublic::CaseInsensitiveStringComparer::Trim(key).size() != key.size())
            throw engine::IoError("the file name \"" + key +
                                  "\" cannot be a key of the patch list (a \"\\\", "
                                  "\"=\", a line break, a leading \";\" or \"[\", or white space at an end)");
        // A capital letter is only warned of and the file is still listed under its name as it
        // stands; the break keeps it to one warning per file.
        for (char c : key)
            if (c >= 'A' && c <= 'Z') {
                warnings.push_back("\"" + key +
                                   "\" has upper-case letters; bundle files are looked up by "
                                   "lower-case names");
                break;
            }
        // The map sorts by key, so the files are handled in the same order whatever order the file
        // system lists them in.
        files.emplace(key, e.path());
    }
    return files;
}

// No manifest gives nullopt, which Build treats differently from a manifest that lacks a value:
// without one in OLD there is no patch number to compare with.
std::optional<KVUpdateIni> PackageManifest(const std::string& folder) {
    std::string path = engine::files::Combine(folder, KVUpdateIni::updateInfoFile);
    if (!engine::files::FileExists(path)) return std::nullopt;
    KVUpdateIni ini;
    ini.Load(path);
    return ini;
}

// Trailing slashes of the base are dropped so that exactly one separates the parts: "base//" and
// "patch/8" give "base/patch/8".
std::string Join(std::string_view base, std::string_view relative) {
    std::string b(base);
    while (!b.empty() && b.back() == '/')
        b.pop_back();
    return b + "/" + std::string(relative);
}

// Works in stages whose order matters: versions are settled and both folders walked before OUT is
// touched, then the patch is filled in a work folder and renamed, and the manifest is written
// after that. Failures leave as exceptions.
int Build(const Options& o) {
    cli::CheckFolder(o.oldDir);
    cli::CheckFolder(o.newDir);
    std::vector<std::string> warnings;
    std::optional<KVUpdateIni> oldIni = PackageManifest(o.oldDir);
    std::optional<KVUpdateIni> newIni = PackageManifest(o.newDir);

    // The option comes first, then the PatchVersion of NEW's manifest, where 0 or less counts as
    // none.
    int32_t patch = 0;
    if (o.patchVersion)
        patch = *o.patchVersion;
    else if (newIni && newIni->GetResVersion() > 0)
        patch = newIni->GetResVersion();
    else
        throw cli::WrongUse("no patch number: give --patch-version or a NEW/update.ini with a PatchVersion");
    // An equal number is refused too: with 7 in OLD, 7 fails and 8 passes.
    if (oldIni && patch <= oldIni->GetResVersion())
        throw engine::ArgumentError("patch " + std::to_string(patch) + " is not above the PatchVersion " +
                                    std::to_string(oldIni->GetResVersion()) +
                                    " of OLD/update.ini: devices at OLD "
                                    "would not update");
    // An empty AppVersion in NEW falls through to OLD's. Whatever the source, an empty result is
    // caught by the next test.
    std::string appVersion = o.appVersion                                    ? *o.appVersion
                             : newIni && !newIni->GetBundleVersion().empty() ? newIni->GetBundleVersion()
                             : oldIni                                        ? oldIni->GetBundleVersion()
                                                                             : std::string();
    if (appVersion.empty())
        throw cli::WrongUse("no application version: give --app-version or an update.ini with an AppVersion");
    if (!KVUpdateIni::ParseVersion(appVersion))
        throw engine::ArgumentError("\"" + appVersion +
                                    "\" is not an application version (two to four numbers "
                                    "joined by \".\")");
    // The package manifests of NEW, else of OLD, give what the options leave out.
    const KVUpdateIni* package = newIni ? &*newIni : oldIni ? &*oldIni : nullptr;
    int32_t common = o.commonVersion ? *o.commonVersion : package ? package->GetCommonVersion() : 0;

    // Both walks finish before anything is created, so a link or an unusable name in either folder
    // stops the run with OUT untouched.
    std::map<std::string, fs::path> oldFiles = ResourceFiles(o.oldDir, warnings);
    std::map<std::string, fs::path> newFiles = ResourceFiles(o.newDir, warnings);

    const std::string patchName = "patch/" + std::to_string(patch);
    const std::string patchDir = engine::files::Combine(o.outDir, patchName);
    if (fs::exists(patchDir))
        throw cli::FileError(patchDir, "exists already: a patch number is never reused");
    engine::files::CreateFolder(engine::files::Combine(o.outDir, "patch"));
    // The patch is built under a temporary name and renamed into place, then the manifest names it.
    const std::string work = engine::files::Combine(
        o.outDir, "patch/." + std::to_string(patch) + ".building-" + std::to_string(::getpid()));
    // For patch 8 and process 4321 the work folder is "patch/.8.building-4321". It sits beside its
    // final place so that the rename stays within one folder, and a leftover of the same name is
    // cleared first so that stale files do not get into the patch.
    engine::files::DeleteFolder(work);
    engine::files::CreateFolder(work);

    size_t added = 0, changed = 0, shipped = 0;
    KVUpdateIni list;
    cli::Progress progress("mkupdate", o.quiet);
    uint64_t bytes = 0;
    // These sizes feed only the progress total, so a file whose size cannot be read is left out of
    // the sum instead of ending the build.
    for (const auto& [key, path] : newFiles) {
        std::error_code ec;
        const uintmax_t size = fs::file_size(path, ec);
        if (!ec) bytes += size;
    }
    progress.Total(newFiles.size(), bytes);
    // Until the rename has succeeded, any failure must also remove the work folder, so every step
    // that fills it belongs inside this block.
    try {
        for (const auto& [key, path] : newFiles) {
            std::string md5 = KVPublic::FileMD5::GetFileMD5(path.string());
            int64_t size = KVPublic::FileMD5::GetFileSize(path.string());
            // 2147483647 bytes is the largest size that passes.
            if (size > INT32_MAX)
                throw engine::ArgumentError("\"" + key + "\" is too large for the patch list (" +
                                            std::to_string(size) + " bytes; sizes are 32-bit)");
            // Every file of NEW is listed, shipped or not, with its digest and its size under the
            // same key in two sections. The list therefore describes the whole state to reach, not
            // just the difference.
            list.GetFiles().Set(key, IniValue(md5));
            list["SIZE"].Set(key, IniValue(std::to_string(size)));
            // The digest of the old file is computed only when OLD has the same key. Keys are
            // compared by case, so a file renamed from "A" to "a" counts as added.
            auto old = oldFiles.find(key);
            bool differs =
                old == oldFiles.end() || KVPublic::FileMD5::GetFileMD5(old->second.string()) != md5;
            if (old == oldFiles.end())
                ++added;
            else if (differs)
                ++changed;
            // With a unchanged, b changed and c new, this ships two files, one added and one
            // changed; with --all it ships three while those two counts stay the same.
            if (differs || o.all) {
                std::string to = engine::files::Combine(work, key);
                // A key may contain folders, so the target's folder has to exist before the copy.
                engine::files::CreateFolder(engine::files::FolderName(to));
                engine::files::Copy(path.string(), to, false);
                ++shipped;
            }
            progress.Step(static_cast<uint64_t>(size));
        }
        progress.Done();
        // The list is saved before the rename, so the patch folder appears under its final name
        // with its list already in it.
        list.Save(engine::files::Combine(work, KVUpdateIni::patchInfoFile));
        std::error_code ec;
        fs::rename(work, patchDir, ec);
        if (ec) throw engine::IoError("cannot move " + work + " to " + patchDir + ": " + ec.message());
    } catch (...) {
        engine::files::DeleteFolder(work);
        throw;
    }

    KVUpdateIni manifest;
    KVPublic::IniSection& s = manifest["Setting"];
    s.Set("AppVersion", IniValue(appVersion));
    s.Set("CommonVersion", IniValue(std::to_string(common)));
    s.Set("PatchVersion", IniValue(std::to_string(patch)));
    // A version code of 0 counts as not set and is left out. One given with --set is applied
    // further down, after this one.
    if (package && package->GetVersionCode() != 0)
        s.Set("VersionCode", IniValue(std::to_string(package->GetVersionCode())));
    s.Set("UpdateInfoUrl", IniValue(o.baseUrl ? Join(*o.baseUrl, KVUpdateIni::updateInfoFile)
                                              : std::string(KVUpdateIni::updateInfoFile)));
    s.Set("PatchInfoUrl", IniValue(o.baseUrl ? Join(*o.baseUrl, patchName) : patchName));
    // Lower-case digits in a digest bring only a warning; the value is written as given.
    for (const auto& [key, value] : o.settings) {
        s.Set(key, IniValue(value));
        if ((key == "ObbMd5" || key == "AppPackageMd5") && value != engine::text::AsciiUpper(value))
            warnings.push_back(key +
                               " has lower-case letters; downloads are compared with upper-case digits, "
                               "so it will never match");
    }
    manifest.Save(engine::files::Combine(o.outDir, KVUpdateIni::updateInfoFile));

    // Neither map holds the top-level update.ini, so a manifest present only in OLD is not counted
    // as a removed file.
    size_t removed = 0;
    for (const auto& [key, path] : oldFiles)
        if (!newFiles.count(key)) ++removed;
    if (removed)
        warnings.push_back(std::to_string(removed) +
                           " file(s) of OLD are not in NEW; a patch never deletes "
                           "files, so devices keep them");
    // Warnings are gathered and printed only here, so a run that throws earlier shows its error
    // without them. They go to standard error, which leaves the summary alone on standard output.
    for (const std::string& w : warnings)
        std::fprintf(stderr, "mkupdate: warning: %s\n", w.c_str());
    std::printf("patch %d of application %s: %zu files listed, %zu shipped (%zu added, %zu changed) in %s\n",
                patch, appVersion.c_str(), newFiles.size(), shipped, added, changed, patchDir.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    cli::CommandLine cl("mkupdate", kUsage);
    const Options options = ParseArguments(cl, argc, argv);
    // Build runs inside Run because it reports failure by throwing; the value Run returns becomes
    // the exit status.
    return cl.Run([&] { return Build(options); });
}
