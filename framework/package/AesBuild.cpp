#include "framework/package/AesBuild.h"

#include <algorithm>

#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "framework/Secrets.h"
#include "framework/package/AesFast.h"

namespace {

bool Convert(const std::string& path, std::string_view key, bool fast, bool encrypt, std::string* error) {
    try {
        engine::Bytes in = engine::files::ReadAllBytes(path);
        engine::Bytes out = encrypt ? AesFast::Encrypt(in, key, fast) : AesFast::Decrypt(in, key, fast);
        engine::files::WriteAllBytes(path, out);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

AesBuild::Result Walk(const std::string& folder, const AesBuild::Filter& filter, std::string_view key,
                      bool fast, bool encrypt) {
    AesBuild::Result result;
    for (std::string path : engine::files::ListFiles(folder, "*.*", true)) {
        std::replace(path.begin(), path.end(), '\\', '/');
        if (!AesBuild::Eligible(path) || (filter && !filter(path))) continue;
        std::string error;
        if (Convert(path, key, fast, encrypt, &error))
            ++result.files;
        else
            result.failures.push_back({path, error});
    }
    return result;
}

}  // namespace

bool AesBuild::Eligible(const std::string& path) {
    const std::string_view p = path;
    if (p.size() >= 5 && p.substr(p.size() - 5) == ".meta") return false;
    return p.find(".DS_Store") == std::string_view::npos;
}

bool AesBuild::NeedEncrypt(const std::string& path) {
    return engine::files::FileName(path) == "test.txt";
}

AesBuild::Result AesBuild::Encrypt(const std::string& folder, const Filter& filter, std::string_view key,
                                   bool fast) {
    return Walk(folder, filter, key, fast, true);
}

AesBuild::Result AesBuild::Decrypt(const std::string& folder, const Filter& filter, std::string_view key,
                                   bool fast) {
    return Walk(folder, filter, key, fast, false);
}

AesBuild::Result AesBuild::TestEncrypt() {
    return Encrypt(engine::Device().streamingAssetsPath, &AesBuild::NeedEncrypt,
                   VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kAesBuildTestKey));
}

bool AesBuild::EncryptFile(const std::string& path, std::string_view key, bool fast, std::string* error) {
    return Convert(path, key, fast, true, error);
}

bool AesBuild::DecryptFile(const std::string& path, std::string_view key, bool fast, std::string* error) {
    return Convert(path, key, fast, false, error);
}
