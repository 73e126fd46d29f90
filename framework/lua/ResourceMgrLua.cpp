/*
 * Adapts the resource manager's C++ calls to what scripts can pass: engine objects as parents, and
 * Lua functions, with or without a table, as callbacks. Synchronous loads return their asset as a
 * plain engine object. Asynchronous ones wrap the Lua function in a C++ callback that the manager
 * can hold until the load ends. Several C++ forms share one Lua name, so the number and kind of
 * the arguments pick the overload.
 */
#include "framework/lua/ResourceMgrLua.h"

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "framework/lua/SingletonLua.h"
#include "framework/resources/ResourceMgr.h"

namespace VAvivozozo {
namespace {

using engine::Object;
using Mgr = ResourceMgr;

// A parent given from Lua: a scene object, or any component of one (a transform).
engine::GameObject* ParentOf(Object* o) {
    if (auto* g = dynamic_cast<engine::GameObject*>(o)) return g;
    // Owner gives a reference, so a component always leads to a scene object and its address needs
    // no null test.
    if (auto* c = dynamic_cast<engine::Component*>(o)) return &c->Owner();
    // Nil ends here as well, since dynamic_cast of a null pointer gives null. The loads then get a
    // null parent.
    return nullptr;
}

// f(object); no function, no callback (and so no hand-out).
Mgr::ObjectCallback Call(lua::Function f) {
    // Wrapping an empty function would still give a callback that is not null, and the manager
    // could no longer tell that nobody wants the object.
    if (f.Empty()) return nullptr;
    // f is captured by value because the load can finish after the binding call has returned and
    // its arguments are gone. Without mutable the captured copy would be const inside the lambda.
    return [f](Object* o) mutable { f.Call(o); };
}
// f(table, object).
Mgr::ObjectCallback Call(lua::Table t, lua::Function f) {
    // Only the function decides whether there is a callback; the table is passed along as it came.
    if (f.Empty()) return nullptr;
    // The table goes first, where Lua's colon syntax expects self: with t = view and f =
    // view.OnLoaded, the call is view.OnLoaded(view, object), so a function declared as
    // view:OnLoaded(object) works unchanged.
    return [t, f](Object* o) mutable { f.Call(t, o); };
}

}  // namespace

// Members bound with StaticProperty run their closure at each read, so they follow the manager's
// current state. Those bound with Constant are given their value once, during this call.
void BindResources(lua::State& state) {
    lua::Class<ABResource>(state, "VAvivozozo.ABResource");

    // The singleton base with its own members (the framework's list binds the same), then the manager's.
    BindSingleton<ResourceMgr>(state, "VAvivozozo.ResourceMgr")
        .StaticProperty("Instance", [] { return &ResourceMgr::Instance(); })
        .StaticProperty("AssetsPath", [] { return ResourceMgr::AssetsPath(); })
        .StaticProperty("PackageTempPath", [] { return ResourceMgr::PackageTempPath(); })
        .Constant("File_Symbol", std::string(ResourceMgr::File_Symbol))
        .Constant("assetsPackageName", std::string(ResourceMgr::assetsPackageName))
        .Method("Init", [](Mgr& m) { m.Init(); })

        // ---- synchronous loads
        .Method(
            "LoadPrefab",
            [](Mgr& m, std::string ab, std::string asset, Object* parent) -> Object* {
                // LoadPrefab(ab, asset) fills parent from the default below and so arrives here
                // with null; the overload with position and rotation takes four arguments, so the
                // two forms never share a length. The cast in Defaults gives the null the type
                // Object*, matching the parameter.
                return m.LoadPrefab(ab, asset, ParentOf(parent));
            },
            lua::Defaults{static_cast<Object*>(nullptr)})
        .Method("LoadPrefab",
                [](Mgr& m, std::string ab, std::string asset, engine::Vec3 position,
                   engine::Quat rotation) -> Object* { return m.LoadPrefab(ab, asset, position, rotation); })
        .Method("LoadAnimationClip",
                [](Mgr& m, std::string ab, std::string asset) -> Object* {
                    // The declared return type turns the specific asset pointer into Object*, the
                    // form in which assets cross to the scripts.
                    return m.LoadAnimationClip(ab, asset);
                })
        .Method("LoadSprite",
                [](Mgr& m, std::string ab, std::string asset) -> Object* { return m.LoadSprite(ab, asset); })
        .Method("LoadTexture",
                [](Mgr& m, std::string ab, std::string asset) -> Object* { return m.LoadTexture(ab, asset); })
        .Method("LoadTimelineAsset",
                [](Mgr& m, std::string ab, std::string asset) -> Object* {
                    return m.LoadTimelineAsset(ab, asset);
                })
        .Method("LoadAudio",
                [](Mgr& m, std::string ab, std::string asset) -> Object* { return m.LoadAudio(ab, asset); })
        .Method("LoadVideo",
                [](Mgr& m, std::string ab, std::string asset) -> Object* { return m.LoadVideo(ab, asset); })
        .Method(
            "LoadTextAsset",
            [](Mgr& m, std::string ab, std::string asset) -> Object* { return m.LoadTextAsset(ab, asset); })
        .Method("LoadScriptableAsset",
                [](Mgr& m, std::string ab, std::string asset) -> Object* {
                    return m.LoadScriptableAsset(ab, asset);
                })
        .Method(
            "LoadMaterial",
            [](Mgr& m, std::string ab, std::string asset) -> Object* { return m.LoadMaterial(ab, asset); })
        .Method(
            "LoadObject",
            [](Mgr& m, std::string ab, std::string asset, Object* parent) -> Object* {
                return m.LoadObject(ab, asset, ParentOf(parent));
            },
            lua::Defaults{static_cast<Object*>(nullptr)})

        // ---- asynchronous loads; overloads of one length are told apart by the third argument's kind
        .Method("LoadPrefabAsync", [](Mgr& m, std::string ab, std::string asset,
                                      lua::Function f) { m.LoadPrefabAsync(ab, asset, Call(f)); })
        .Method("LoadPrefabAsync", [](Mgr& m, std::string ab, std::string asset, lua::Table t,
                                      lua::Function f) { m.LoadPrefabAsync(ab, asset, Call(t, f)); })
        .Method("LoadPrefabAsync",
                [](Mgr& m, std::string ab, std::string asset, Object* parent, lua::Function f) {
                    // The parent is resolved now, not when the load ends, so the manager receives
                    // the scene object even if the script passed one of its components.
                    m.LoadPrefabAsync(ab, asset, ParentOf(parent), Call(f));
                })
        .Method("LoadPrefabAsync",
                [](Mgr& m, std::string ab, std::string asset, lua::Table t, Object* parent, lua::Function f) {
                    // The scripts put the table before the parent, while the manager takes the
                    // parent before the callback. This form has five arguments, as does the one
                    // with position and rotation, so the third being a table or a vector separates
                    // them.
                    m.LoadPrefabAsync(ab, asset, ParentOf(parent), Call(t, f));
                })
        .Method("LoadPrefabAsync",
                [](Mgr& m, std::string ab, std::string asset, engine::Vec3 position, engine::Quat rotation,
                   lua::Function f) { m.LoadPrefabAsync(ab, asset, position, rotation, Call(f)); })
        .Method("LoadAnimationClipAsync",
                [](Mgr& m, std::string ab, std::string asset, lua::Function f) {
                    // There is no form with a table here; a script that needs its self has to
                    // capture it in a closure.
                    m.LoadAnimationClipAsync(ab, asset, Call(f));
                })
        .Method("LoadSpriteAsync", [](Mgr& m, std::string ab, std::string asset,
                                      lua::Function f) { m.LoadSpriteAsync(ab, asset, Call(f)); })
        .Method("LoadSpriteAsync", [](Mgr& m, std::string ab, std::string asset, lua::Table t,
                                      lua::Function f) { m.LoadSpriteAsync(ab, asset, Call(t, f)); })
        .Method("LoadTextureAsync", [](Mgr& m, std::string ab, std::string asset,
                                       lua::Function f) { m.LoadTextureAsync(ab, asset, Call(f)); })
        .Method("LoadTextureAsync", [](Mgr& m, std::string ab, std::string asset, lua::Table t,
                                       lua::Function f) { m.LoadTextureAsync(ab, asset, Call(t, f)); })
        .Method("LoadAudioAsync", [](Mgr& m, std::string ab, std::string asset,
                                     lua::Function f) { m.LoadAudioAsync(ab, asset, Call(f)); })
        // A Lua function always selects the scripts' form (the bundle ab .. "__" .. asset).
        .Method("LoadVideoAsync", [](Mgr& m, std::string ab, std::string asset,
                                     lua::Function f) { m.LoadVideoAsync(ab, asset, Call(f)); })
        .Method("LoadTextAssetAsync", [](Mgr& m, std::string ab, std::string asset,
                                         lua::Function f) { m.LoadTextAssetAsync(ab, asset, Call(f)); })
        .Method(
            "LoadObjectAsync",
            [](Mgr& m, std::string ab, std::string asset, lua::Function f, Object* parent) {
                // Here the parent follows the callback, unlike in LoadPrefabAsync. Being last, it
                // can be left out: LoadObjectAsync(ab, asset, f) passes a null parent.
                m.LoadObjectAsync(ab, asset, Call(f), ParentOf(parent));
            },
            lua::Defaults{static_cast<Object*>(nullptr)})

        // ---- the manifest, the paths and housekeeping
        .Method("InitManifest", [](Mgr& m) { m.InitManifest(); })
        .Method("ContainsManifest", [](Mgr& m) { return m.ContainsManifest(); })
        .Method("Manifest", [](Mgr& m) -> Object* { return m.Manifest(); })
        .Method("GetDependencies", [](Mgr& m, std::string ab) { return m.GetDependencies(ab); })
        .Method("GetOrCreateDependencies",
                [](Mgr& m, std::string ab) { return m.GetOrCreateDependencies(ab); })
        .Method("GetFullResourcePath", [](Mgr& m, std::string ab) { return m.GetFullResourcePath(ab); })
        .Method("LoadTextData", [](Mgr& m, std::string path) { return m.LoadTextData(path); })
        .Method(
            "FreeObj",
            [](Mgr& m, Object* obj, bool unloadImmediately) { return m.FreeObj(obj, unloadImmediately); },
            lua::Defaults{false})
        .Method(
            "AutoFreeObjs", [](Mgr& m, bool unloadImmediately) { m.AutoFreeObjs(unloadImmediately); },
            lua::Defaults{false})
        .Method("Recycle", [](Mgr& m) { m.Recycle(); })
        .Method("Preload",
                [](Mgr& m, lua::Table preloads, lua::Function f) {
                    Mgr::PreloadCallback done;
                    // Without a function, done stays empty and goes to the manager that way.
                    // Otherwise the script gets two values, the name and whether it succeeded.
                    if (!f.Empty())
                        done = [f](const std::string& name, bool ok) mutable { f.Call(name, ok); };
                    if (preloads.Empty()) {
                        // done is still handed over, so a caller that gives no list keeps its
                        // callback. The return matters because done has been moved from and must
                        // not be used again below.
                        m.Preload(nullptr, std::move(done));
                        return;
                    }
                    // The list is not copied: both closures hold the Lua table and read it when
                    // the manager asks, so changes the script makes before an entry is read are
                    // seen. The index reaches Get as the manager gives it, with no shift here
                    // between counting from 0 and Lua's counting from 1.
                    Mgr::PreloadSource source{[preloads] { return static_cast<int>(preloads.Length()); },
                                              [preloads](int i) { return preloads.Get<std::string>(i); }};
                    // source is a local, so its address is good only until Preload returns. Copies
                    // of its two closures may outlive it, since they carry their own handle to the
                    // table.
                    m.Preload(&source, std::move(done));
                })
        .Method("MoveAssetsOut", [](Mgr& m) { return m.MoveAssetsOut(); })
        .Method("MoveMiniAssetOut", [](Mgr& m) { return m.MoveMiniAssetOut(); })
        .Method("HasAssetPackageInternal", [](Mgr& m) { return m.HasAssetPackageInternal(); })
        .Method("UnregCallback",
                [](Mgr& m, std::string ab, std::string asset) { m.UnregCallback(ab, asset); });
}

}  // namespace VAvivozozo
