// pkgcrypt: encrypts or decrypts files in place in the encrypted package format (docs/formats.md, "Encrypted
// packages"), the packaging side of the Lua bundles.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/io/Files.h"
#include "framework/package/AesBuild.h"
#include "framework/package/AesFast.h"
#include "tools/cli/CommandLine.h"
#include "tools/cli/Progress.h"

namespace {

constexpr const char* kUsage =
    R"(usage: pkgcrypt encrypt|decrypt --key KEY [--whole] [--name NAME]... [--force] [-q] PATH...

Encrypts or decrypts files in place in the encrypted package format. A PATH that is a folder stands for every
file below it, except names ending ".meta" and paths containing ".DS_Store".

  --key KEY    the key text (shaped to 32 characters: padded with 'D', or cut); encrypt refuses an empty one
  --whole      the whole-file form (AES over all of the content) instead of the fast form
  --name NAME  only files of this name (may be given more than once)
  --force      encrypt also a file that is in the package format under KEY already (it decrypts with KEY);
               without it such a file is refused, so that a second run never encrypts twice
  -q, --quiet  no progress on standard error (shown on a terminal: files done of files, bytes)
  --version    the version
  --help       this text

Every file is replaced atomically: an interrupted run leaves each file as it was or fully converted.
Exit status: 0 when every file was converted, 1 when one or more failed (each is named on standard error; the
file stays as it was), 2 on a usage error.
)";

constexpr const char* kProgram = "pkgcrypt";

// Whether the file is in the package format under the key: it decrypts (the format has no header, so this is
// the one sign). A plain file passes by chance only when it is whole 16-byte blocks ending in what reads as
// padding (about one such file in 256), in the fast form at most 1040 bytes; --force overrides. Only the
// bytes that decide it are read.
bool DecryptsWith(const std::string& path, const std::string& key, bool fast) {
    try {
        AesBuild::CheckDecrypts(path, key, fast);
        return true;
    } catch (const engine::FormatError&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    cli::CommandLine top(kProgram, kUsage);
    cli::CommandLine::Command verb = top.ParseCommand(argc, argv, {"encrypt", "decrypt"});
    const bool encrypt = verb.name == "encrypt";

    cli::CommandLine cl(kProgram, verb.name, kUsage);
    std::string key;
    bool whole = false, force = false;
    std::vector<std::string> names;
    CLI::Option* keyOption = cl.App().add_option("--key", key);
    cl.App().add_flag("--whole", whole);
    cl.App().add_flag("--force", force);
    cl.App()
        .add_option("--name", names)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cl.AddQuiet();
    cl.Parse(std::move(verb.args));
    if (keyOption->count() == 0) cl.Fail("--key is required");
    if (encrypt && key.empty()) cl.Fail("--key must not be empty to encrypt");
    if (cl.Arguments().empty()) cl.Fail("no file or folder given");
    const bool fast = !whole;
    const std::set<std::string> only(names.begin(), names.end());
    auto selected = [&](const std::string& path) {
        return only.empty() || only.count(engine::files::FileName(path)) > 0;
    };

    return cl.Run([&] {
        // The files to convert, in the order given, each folder's as the package walk takes them.
        std::vector<std::string> files;
        std::vector<std::pair<std::string, std::string>> failures;  // path, reason
        for (const std::string& path : cl.Arguments()) {
            if (engine::files::FolderExists(path)) {
                for (std::string file : engine::files::ListFiles(path, "*.*", true)) {
                    std::replace(file.begin(), file.end(), '\\', '/');
                    if (AesBuild::Eligible(file) && selected(file)) files.push_back(std::move(file));
                }
                continue;
            }
            try {
                cli::CheckReadable(path);
                if (selected(path)) files.push_back(path);
            } catch (const cli::FileError& e) {
                failures.emplace_back(path, e.Reason());
            }
        }
        uint64_t bytes = 0;
        for (const std::string& file : files)
            if (engine::files::FileExists(file)) bytes += static_cast<uint64_t>(engine::files::Length(file));

        cli::Progress progress(kProgram, cl.Quiet());
        progress.Total(files.size(), bytes);
        size_t converted = 0;
        for (const std::string& file : files) {
            std::string error;
            uint64_t size = 0;
            try {
                size = static_cast<uint64_t>(engine::files::Length(file));
                if (encrypt && !force && DecryptsWith(file, key, fast))
                    error =
                        "already in the package format under this key (it decrypts with it); --force "
                        "encrypts it again";
            } catch (const engine::Error& e) {
                error = e.what();
            }
            if (error.empty()) {
                const bool ok = encrypt ? AesBuild::EncryptFile(file, key, fast, &error)
                                        : AesBuild::DecryptFile(file, key, fast, &error);
                if (ok) ++converted;
            }
            if (!error.empty()) failures.emplace_back(file, error);
            progress.Step(size);
        }
        progress.Done();
        for (const auto& [path, reason] : failures)
            cl.ReportFile(path, reason);
        std::printf("%zu %s %s\n", converted, converted == 1 ? "file" : "files",
                    encrypt ? "encrypted" : "decrypted");
        return failures.empty() ? 0 : 1;
    });
}
