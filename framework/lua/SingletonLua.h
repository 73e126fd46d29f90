#pragma once
// The Lua face of the two singleton families, one line per deriver:
//
//   VAvivozozo::BindSingleton<VAvivozozo::ResourceMgr>(state).Function("LoadAsset", ...);
//   VAvivozozo::BindMonoSingleton<VAvivozozo::AudioMgr>(state).Function("PlaySound", ...);
//   KVPublic::BindSingleton<KVPublic::PubInterfaceMgr>(state).Function("GetPubInterface", ...);
//   KVPublic::BindMonoSingleton<KVPublic::PushService::PushService>(state, "...").Function(...);
//
// Each binds the generic base under "<namespace>.Singleton<T's dotted name>" (or MonoSingleton<...>), then T
// under its dotted name (engine::DottedTypeName unless given) with that base, and returns T's class for T's
// own members. The base's static members are reached through T's class table too
// (VAvivozozo.ResourceMgr.Instance). Binding the same T again reopens both classes and completes them: a list
// that bound the base with fewer members before (or after) gets the rest, and nothing is added twice.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/Component.h"
#include "engine/Object.h"
#include "framework/MonoSingleton.h"
#include "framework/Singleton.h"
#include "framework/sdk/MonoSingleton.h"
#include "framework/sdk/Singleton.h"
#include "lua/Lua.h"

namespace VAvivozozo {

namespace detail {
inline std::string DottedName(const std::type_info& type, std::string_view given) {
    return given.empty() ? engine::DottedTypeName(type) : std::string(given);
}
}  // namespace detail

// VAvivozozo::Singleton<T>: static `Instance` (a read-only field, created with Init on first read) and
// `DestroyInstance()`, the instance functions `Init()` and `Destroy()`, and a constructor that makes a new T
// beside the singleton (owned by Lua; its Init is not run).
template <class T>
lua::Class<T, Singleton<T>> BindSingleton(lua::State& state, std::string_view dottedName = {}) {
    using S = Singleton<T>;
    const std::string name = detail::DottedName(typeid(T), dottedName);
    lua::Class<S>(state, "VAvivozozo.Singleton<" + name + ">")
        .Factory([] { return std::make_shared<T>(); })
        .StaticProperty("Instance", []() -> T& { return S::Instance(); })
        .Static("DestroyInstance", [] { S::DestroyInstance(); })
        .Method("Init", [](S& self) { self.Init(); })
        .Method("Destroy", [](S& self) { self.Destroy(); });
    return lua::Class<T, S>(state, name);
}

// VAvivozozo::MonoSingleton<T>: static `Instance`, the live component or nil. A destroyed component compares
// equal to nil, as every engine object does. The engine's types must be bound first (lua::BindEngine).
template <class T>
lua::Class<T, MonoSingleton<T>> BindMonoSingleton(lua::State& state, std::string_view dottedName = {}) {
    using M = MonoSingleton<T>;
    const std::string name = detail::DottedName(typeid(T), dottedName);
    lua::Class<M, engine::Component>(state, "VAvivozozo.MonoSingleton<" + name + ">")
        .StaticProperty("Instance", [] { return M::Instance(); });
    return lua::Class<T, M>(state, name);
}

}  // namespace VAvivozozo

namespace KVPublic {

// KVPublic::Singleton<T>: static `Instance` (a read-only field), `GetInstance()` and `CreateInstance()` (each
// the instance, made with Init when there is none), `HasInstance()` and `DestroyInstance()`, and the instance
// functions `Init()` and `UnInit()`.
template <class T>
lua::Class<T, Singleton<T>> BindSingleton(lua::State& state, std::string_view dottedName = {}) {
    using S = Singleton<T>;
    const std::string name = VAvivozozo::detail::DottedName(typeid(T), dottedName);
    lua::Class<S>(state, "KVPublic.Singleton<" + name + ">")
        .StaticProperty("Instance", []() -> T& { return S::Instance(); })
        .Static("GetInstance", []() -> T& { return S::GetInstance(); })
        .Static("CreateInstance", []() -> T& { return S::CreateInstance(); })
        .Static("HasInstance", [] { return S::HasInstance(); })
        .Static("DestroyInstance", [] { S::DestroyInstance(); })
        .Method("Init", [](S& self) { self.Init(); })
        .Method("UnInit", [](S& self) { self.UnInit(); });
    return lua::Class<T, S>(state, name);
}

// KVPublic::MonoSingleton<T>: static `Instance` and `CreateInstance()` (the live component, else one found in
// the loaded scenes, else a new kept object named after T's simple name carrying a new T), `HasInstance()`
// and `DestroyInstance()` (UnInit, then the object destroyed), and the instance functions `Init()` and
// `UnInit()`. The engine's types must be bound first (lua::BindEngine).
template <class T>
lua::Class<T, MonoSingleton<T>> BindMonoSingleton(lua::State& state, std::string_view dottedName = {}) {
    using M = MonoSingleton<T>;
    const std::string name = VAvivozozo::detail::DottedName(typeid(T), dottedName);
    lua::Class<M, engine::Component>(state, "KVPublic.MonoSingleton<" + name + ">")
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Static("CreateInstance", [] { return M::CreateInstance(); })
        .Static("HasInstance", [] { return M::HasInstance(); })
        .Static("DestroyInstance", [] { M::DestroyInstance(); })
        .Method("Init", [](M& self) { self.Init(); })
        .Method("UnInit", [](M& self) { self.UnInit(); });
    return lua::Class<T, M>(state, name);
}

}  // namespace KVPublic
