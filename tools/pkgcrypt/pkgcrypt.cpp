// pkgcrypt: encrypts or decrypts files in place in the encrypted package format (docs/formats.md, "Encrypted
// packages"), the packaging side of the Lua bundles.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/Files.h"
#include "framework/package/AesBuild.h"

namespace {

constexpr const char* kUsage = R"(usage: pkgcrypt encrypt|decrypt --key KEY [--whole] [--name NAME]... PATH...

Encrypts or decrypts files in place in the encrypted package format. A PATH that is a folder stands for every
file below it, except names ending ".meta" and paths containing ".DS_Store".

  --key KEY    the key text (shaped to 32 characters: padded with 'D', or cut)
  --whole      the whole-file form (AES over all of the content) instead of the fast form
  --name NAME  only files of this name (may be given more than once)
  --help       this text

Every file is replaced atomically: an interrupted run leaves each file as it was or fully converted.
Exit status: 0 when every file was converted, 1 when one or more failed (each is named on standard error; the
file stays as it was), 2 on a usage error.
)";

[[noreturn]] void Usage(const std::string& message) {
    std::fprintf(stderr, "pkgcrypt: %s\n(see pkgcrypt --help)\n", message.c_str());
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2) Usage("encrypt or decrypt?");
    const std::string_view verb = argv[1];
    if (verb != "encrypt" && verb != "decrypt") Usage("unknown command '" + std::string(verb) + "'");
    const bool encrypt = verb == "encrypt";
    std::optional<std::string> key;
    bool fast = true;
    std::set<std::string> names;
    std::vector<std::string> paths;
    for (int i = 2; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(std::string(a) + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--key") {
            key = value();
        } else if (a == "--whole") {
            fast = false;
        } else if (a == "--name") {
            names.insert(value());
        } else if (a == "--") {
            for (++i; i < argc; ++i)
                paths.emplace_back(argv[i]);
        } else if (a.size() > 1 && a[0] == '-') {
            Usage("unknown option '" + std::string(a) + "'");
        } else {
            paths.emplace_back(a);
        }
    }
    if (!key) Usage("--key is required");
    if (paths.empty()) Usage("no file or folder given");

    AesBuild::Filter filter;
    if (!names.empty())
        filter = [&names](const std::string& path) { return names.count(engine::files::FileName(path)) > 0; };

    size_t converted = 0;
    std::vector<AesBuild::Failure> failures;
    for (const auto& path : paths) {
        if (engine::files::FolderExists(path)) {
            AesBuild::Result r = encrypt ? AesBuild::Encrypt(path, filter, *key, fast)
                                         : AesBuild::Decrypt(path, filter, *key, fast);
            converted += r.files;
            failures.insert(failures.end(), r.failures.begin(), r.failures.end());
        } else if (engine::files::FileExists(path)) {
            if (filter && !filter(path)) continue;
            std::string error;
            bool ok = encrypt ? AesBuild::EncryptFile(path, *key, fast, &error)
                              : AesBuild::DecryptFile(path, *key, fast, &error);
            if (ok)
                ++converted;
            else
                failures.push_back({path, error});
        } else {
            failures.push_back({path, "no such file or folder"});
        }
    }
    for (const auto& f : failures)
        std::fprintf(stderr, "pkgcrypt: %s: %s\n", f.path.c_str(), f.message.c_str());
    std::printf("%zu %s %s\n", converted, converted == 1 ? "file" : "files",
                encrypt ? "encrypted" : "decrypted");
    return failures.empty() ? 0 : 1;
}
