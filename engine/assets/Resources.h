#pragma once
// Built-in resources and scenes: assets shipped in the application package, in the same stored forms as
// bundle assets (docs/formats.md, "Asset folders"), and scenes written as lists of root objects.
//
// - A resource is found by its path below engine::Device().dataPath + "/Resources", without extension and
//   ignoring ASCII case: "Command/CommandTool" is Resources/Command/CommandTool.prefab, "Lua/Main.lua" is
//   Resources/Lua/Main.lua.bytes (or .txt). A path leaving the folder finds nothing.
// - Code can provide resources without files: Register(path, builder) makes the builder's asset the resource
//   of that path (before any file of the same path).
// - A resource is loaded once and shared until Unload or UnloadUnusedAssets; the resources own it.
// - Main-thread functions; asynchronous loads read and decode on the asset loader thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Scene.h"
#include "engine/assets/AssetKind.h"
#include "engine/assets/AssetStore.h"

namespace engine::resources {

// The folder of the built-in resources (engine::Device().dataPath + "/Resources").
std::string Folder();

// The first resource at the path that is of the type; null when there is none or it does not load (an engine
// error line then says why).
Asset* Load(std::string_view path, const AssetType& type = {});
template <class T>
T* Load(std::string_view path) {
    return static_cast<T*>(Load(path, AssetType::Of<T>()));
}
std::shared_ptr<AssetRequest> LoadAsync(std::string_view path, const AssetType& type = {});
template <class T>
std::shared_ptr<AssetRequest> LoadAsync(std::string_view path) {
    return LoadAsync(path, AssetType::Of<T>());
}

// Unloads one asset (a resource, a bundle's asset, a run-time asset): it is destroyed now, and a later load
// of a resource or bundle asset builds it again.
void Unload(Asset* asset);

// Destroys every asset that nothing holds through an engine::Ref: built-in resources, assets of open bundles
// (loaded again on request), and run-time assets (NewAsset, and those kept from unloaded bundles). Repeated
// while that frees more (a sprite held the texture). Returns how many went.
size_t UnloadUnusedAssets();

// A resource made by code; replaces an earlier builder of the same path (ASCII case ignored).
using Builder = std::function<std::unique_ptr<Asset>()>;
void Register(std::string path, Builder builder);

// Unloads every built-in resource and forgets every builder (between tests).
void Reset();

// ---- built-in scenes

// The list of built-in scenes, in build order, below engine::Device().dataPath.
inline constexpr const char* kSceneList = "Scenes/scenes.json";

// Registers every scene of the list file with the scene manager, in the list's order; each scene file
// "Scenes/<name>.json" holds a JSON array of root objects in the template form, instantiated when the scene
// loads. No list file registers nothing. Throws engine::FormatError naming the file for a list or scene file
// that does not parse, engine::IoError for one that cannot be read. Returns the names registered.
std::vector<std::string> RegisterBuiltInScenes(SceneManager& scenes);

}  // namespace engine::resources
