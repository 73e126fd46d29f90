#include "boot/luahost/LuaManager.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "boot/luahost/LuaResLoader.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/io/Files.h"
#include "engine/io/Stream.h"
#include "framework/Secrets.h"
#include "framework/package/AesFast.h"
#include "framework/resources/ResourceMgr.h"

namespace VAvivozozo {

namespace {

// The scripts of an open Lua bundle: each read loads the text asset, copies its bytes and unloads it.
class LuaBundleScripts final : public lua::ScriptBundle {
public:
    explicit LuaBundleScripts(engine::AssetBundle* bundle) : m_bundle(bundle) {}

    std::optional<engine::Bytes> ReadAsset(std::string_view assetName) override {
        engine::AssetBundle* bundle = m_bundle.get();
        if (!bundle) return std::nullopt;
        auto* text = bundle->Load<engine::TextAsset>(assetName);
        if (!text) return std::nullopt;
        engine::Bytes bytes = text->GetBytes();
        engine::resources::Unload(text);
        return bytes;
    }

private:
    engine::Ref<engine::AssetBundle> m_bundle;
};

std::string AssetsFolder() {
    ResourceMgr::Instance();
    return ResourceMgr::AssetsPath();
}

std::string LuaBundleKey() {
    return Secrets::Get(Secrets::kLuaBundleKey);
}

// The file of a bundle name in the asset folder ("\" taken as "/"); a name whose path leaves the folder is
// refused.
std::string FileInAssets(std::string_view name) {
    std::string relative(name);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    try {
        return engine::files::JoinInside(AssetsFolder(), relative);
    } catch (const engine::ArgumentError&) {
        throw engine::ArgumentError("the Lua bundle list names \"" + std::string(name) +
                                    "\", whose path leaves the asset folder");
    }
}

// Fills the buffer from the stream; engine::IoError when the file ends first.
void ReadFull(engine::FileReadStream& in, std::span<uint8_t> into, const std::string& path) {
    size_t done = 0;
    while (done < into.size()) {
        size_t n = in.Read(into.subspan(done));
        if (n == 0) throw engine::IoError("Cannot read '" + path + "': the file ended early");
        done += n;
    }
}

// What BinaryIO::Read followed by AesFast::Decrypt in fast mode gives, in one pass: the head is read and
// decrypted first (a wrong key fails before the rest is read), then the tail is read straight to its place
// in the plain bytes in pieces, each unmasked while it is still in the cache. None when the file cannot be
// read, after the read's error text as a plain engine log line (as BinaryIO::Read writes it);
// engine::FormatError when it does not decrypt.
std::optional<engine::Bytes> ReadDecrypted(const std::string& path, const std::string& key,
                                           const std::string& what) {
    constexpr size_t kHead = AesFast::EcptedSize;
    constexpr size_t kPiece = size_t{64} << 10;  // a whole number of mask turns (16 x 512 bytes)
    auto decryptError = [&](const engine::Error& e) {
        return engine::FormatError(what + " does not decrypt: " + e.what());
    };
    try {
        engine::FileReadStream in(path);
        const size_t length = static_cast<size_t>(in.Length());
        if (length <= kHead) {
            engine::Bytes file(length);
            ReadFull(in, file, path);
            try {
                return AesFast::Decrypt(file, key, true);
            } catch (const engine::FormatError& e) {
                throw decryptError(e);
            }
        }
        uint8_t head[kHead];
        ReadFull(in, head, path);
        engine::Bytes plain(length - AesFast::plusSize);
        try {
            AesFast::DecryptHead(head, key, plain.data());
        } catch (const engine::FormatError& e) {
            throw decryptError(e);
        }
        uint8_t mask[AesFast::MixLength];
        for (int j = 0; j < AesFast::MixLength; ++j)
            mask[j] = plain[2 * j];
        for (size_t at = AesFast::EcptSize; at < plain.size(); at += kPiece) {
            std::span<uint8_t> piece(plain.data() + at, std::min(kPiece, plain.size() - at));
            ReadFull(in, piece, path);
            AesFast::Unmask(piece, 0, 0, mask);
        }
        return plain;
    } catch (const engine::IoError& e) {
        engine::log::Info(e.what());
        return std::nullopt;
    }
}

}  // namespace

void LuaManager::InitLoader() {
    m_loader = std::make_unique<LuaResLoader>();
}

void LuaManager::LoadLuaFiles() {
    InitLuaBundle();
    OnLoadFinished();
}

void LuaManager::InitLuaBundle() {
    std::string path = engine::files::Combine(AssetsFolder(), kListFileName);
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::string what = "the Lua bundle list " + path;
    std::optional<engine::Bytes> plain = ReadDecrypted(path, LuaBundleKey(), what);
    if (!plain) throw engine::IoError(what + " is missing or cannot be read");
    engine::AssetBundle* list = nullptr;
    try {
        list = engine::AssetBundle::OpenMemory(std::move(*plain), kListFileName);
    } catch (const engine::Error& e) {
        throw engine::FormatError(what + " is not an asset bundle: " + e.what());
    }
    auto* config = list->Load<engine::TextAsset>(kListAssetName);
    if (!config) throw engine::FormatError(what + " has no text asset \"" + kListAssetName + "\"");
    const std::string text = config->Text();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        std::erase(line, '\r');
        if (!line.empty()) AddBundle(line);
        start = end + 1;
    }
}

void LuaManager::AddBundle(std::string_view abName) {
    lua::ScriptReader* reader = lua::ScriptReader::Current();
    if (!reader) throw engine::InvalidOperation("the Lua host has no script reader");
    const std::string path = FileInAssets(abName);
    const std::string what = "the Lua bundle \"" + std::string(abName) + "\" (" + path + ")";
    std::optional<engine::Bytes> plain = ReadDecrypted(path, LuaBundleKey(), what);
    if (!plain) throw engine::IoError(what + " is missing or cannot be read");
    engine::AssetBundle* bundle = engine::AssetBundle::TryOpenMemory(std::move(*plain), std::string(abName));
    reader->AddSearchBundle(std::string(abName),
                            bundle ? std::make_shared<LuaBundleScripts>(bundle) : nullptr);
}

}  // namespace VAvivozozo
