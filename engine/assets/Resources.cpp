/*
 * Serves resources by path from two origins that share one asset store: builders registered in
 * code, asked first, and files in the resource folder. Load and LoadAsync both test for a builder
 * and otherwise pass the request to the store. The state is one object without a lock, so the
 * public functions that use it check for the main thread first. Unloading also reaches assets of
 * open bundles and assets without an owner. The last function reads the scene list and registers a
 * loader for each scene, which calls back into Load for assets named by the scene's objects.
 */
#include "engine/assets/Resources.h"

#include <unordered_map>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/assets/AssetBundle.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"

namespace engine::resources {
namespace {

struct State {
    AssetStore store{std::make_shared<FolderSource>([] { return Folder(); }, "built-in resources"),
                     "the built-in resources"};
    std::unordered_map<std::string, Builder> builders;  // by lower-cased path
};

State& S() {
    static auto* s = new State();
    return *s;
}

// The prefix keeps built assets apart from file assets in the shared store: "Launch/BG" becomes
// "builtin:launch/bg".
std::string BuilderKey(std::string_view path) {
    return "builtin:" + text::AsciiLower(path);
}

// A registered builder's asset for the path, built on first use; null when no builder is registered.
Asset* FromBuilder(std::string_view path, bool& registered) {
    auto it = S().builders.find(text::AsciiLower(path));
    registered = it != S().builders.end();
    if (!registered) return nullptr;
    std::string key = BuilderKey(path);
    if (Asset* a = S().store.Loaded(key)) return a;
    std::unique_ptr<Asset> asset;
    log::Guard("building the built-in resource '" + std::string(path) + "'", [&] { asset = it->second(); });
    // Here registered stays true with a null result, so Load stops instead of trying a file of the
    // same path.
    if (!asset) return nullptr;
    // An unnamed asset takes the last part of the path as first requested, with its case kept:
    // "Launch/bg" gives "bg".
    if (asset->Name().empty()) {
        size_t slash = path.rfind('/');
        asset->Name(std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
    }
    return S().store.Adopt(key, std::move(asset));
}

void CheckMainThread() {
    if (!log::OnMainThread()) throw InvalidOperation("built-in resources are loaded on the main thread");
}

}  // namespace

std::string Folder() {
    return files::Combine(Device().dataPath, "Resources");
}

Asset* Load(std::string_view path, const AssetType& type) {
    CheckMainThread();
    bool registered = false;
    // A builder's asset of the wrong type gives null even if a file at that path would have
    // matched, because a builder hides the file entirely.
    if (Asset* a = FromBuilder(path, registered)) return type.Accepts(a) ? a : nullptr;
    if (registered) return nullptr;
    return S().store.Load(path, type);
}

std::shared_ptr<AssetRequest> LoadAsync(std::string_view path, const AssetType& type) {
    CheckMainThread();
    if (S().builders.count(text::AsciiLower(path))) {
        // Built on the main thread when the request completes, in order with the other requests.
        struct Nothing final : detail::LoadJob {
            void Work() override {}
        };
        auto op = std::make_shared<AssetRequest>();
        // The completion runs after this call has returned, so it needs its own copy of the path;
        // the view may no longer be valid by then.
        std::string p(path);
        detail::AssetLoader::Start(std::make_shared<Nothing>(), [op, p, type] {
            Asset* a = Load(p, type);
            op->Finish(a, {},
                       a ? std::string() : "the built-in resource '" + p + "' is not of type " + type.Name());
        });
        return op;
    }
    return S().store.LoadAsync(path, type);
}

void Unload(Asset* asset) {
    CheckMainThread();
    if (!asset) return;
    // An owned asset has to go through its owner, which keeps the record of what is loaded;
    // destroying it directly would bypass that record.
    if (AssetOwner* owner = asset->Owner())
        owner->ReleaseAsset(asset);
    else
        DestroyImmediate(asset);
}

size_t UnloadUnusedAssets() {
    CheckMainThread();
    size_t total = 0;
    // Destroying one asset can drop the last Ref to another, so passes repeat until one frees
    // nothing. With an unused sprite holding a texture, the first pass may free the sprite, the
    // second the texture, and the third finds 0 and ends with a total of 2.
    for (bool again = true; again;) {
        size_t n = S().store.ReleaseUnused();
        for (AssetBundle* b : AssetBundle::AllOpen())
            n += b->UnloadUnusedAssets();
        for (Asset* a : LooseAssets())
            if (a->RefCount() == 0) {
                DestroyImmediate(a);
                ++n;
            }
        total += n;
        again = n > 0;
    }
    return total;
}

void Register(std::string path, Builder builder) {
    CheckMainThread();
    if (path.empty() || !builder) throw ArgumentError("resources::Register needs a path and a builder");
    std::string key = text::AsciiLower(path);
    // A new builder replaces the asset of an earlier one.
    if (Asset* old = S().store.Loaded(BuilderKey(key))) S().store.ReleaseAsset(old);
    S().builders[key] = std::move(builder);
}

void Reset() {
    CheckMainThread();
    S().store.Release(true);
    S().builders.clear();
}

// Scene files are parsed here, so broken JSON shows at registration, while template errors such as
// an unknown component type appear when the scene loads. Scenes are registered one by one: if the
// third file is bad, the first two are already registered when the exception leaves.
std::vector<std::string> RegisterBuiltInScenes(SceneManager& scenes) {
    std::string base = Device().dataPath;
    std::string listPath = files::Combine(base, kSceneList);
    if (!files::FileExists(listPath)) return {};
    Json list;
    try {
        list = json::Parse(files::ReadAllText(listPath));
    } catch (const FormatError& e) {
        throw FormatError("scene list " + listPath + ": " + e.what());
    }
    if (!list.is_array()) throw FormatError("scene list " + listPath + ": expected an array of scene names");
    std::vector<std::string> names;
    for (const Json& n : list) {
        if (!n.is_string() || n.get<std::string>().empty())
            throw FormatError("scene list " + listPath + ": expected an array of scene names");
        std::string name = n.get<std::string>();
        std::string file;
        try {
            file = files::JoinInside(files::Combine(base, "Scenes"), name + ".json");
        } catch (const ArgumentError&) {
            throw FormatError("scene list " + listPath + ": \"" + name + "\" is not a plain scene name");
        }
        // Shared by pointer because the loader outlives this loop and may be copied; each load of
        // the scene then reads the same parsed document.
        auto roots = std::make_shared<Json>();
        try {
            *roots = json::Parse(files::ReadAllText(file));
        } catch (const FormatError& e) {
            throw FormatError("scene file " + file + ": " + e.what());
        }
        if (!roots->is_array())
            throw FormatError("scene file " + file + ": expected an array of root objects");
        for (const Json& r : *roots)
            if (!r.is_object())
                throw FormatError("scene file " + file + ": expected an array of root objects");
        scenes.Register(
            name,
            [roots](Scene&) {
                // Fields of scene objects may name built-in resources by path ({"asset": "Launch/bg"}).
                TemplateAssetLookup builtIn = [](std::string_view path, FieldVisitor::IsA isA,
                                                 const std::type_info& type) -> Object* {
                    return Load(path, AssetType::FromPredicate(isA, type));
                };
                for (const Json& r : *roots)
                    InstantiateJson(r, nullptr, builtIn);
            },
            "Scenes/" + name + ".json");
        // Moved last, since the registration above still needs the name.
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace engine::resources
