#pragma once
// What the scripts see of the framework core, one binding list per class (framework/lua/*Lua.cpp):
//
//   VAvivozozo.Utility                    Json2Lua, ToObject, ToJson, GetIntId, LogDebug, LogInfo,
//   LogWarning,
//                                         LogError, SavePicture, Texture2Texture2D, CaptureScreenTexture2D
//   VAvivozozo.FileHelper                 constructor, ReadFile, ReadFileByte, Write2File, DeleteFile,
//                                         IsLevelFileExist
//   VAvivozozo.SceneLoadAgent             constructor, LoadSceneAsync, LoadScene
//   KVPublic.Keychain.Keychain            SaveUserData, LoadUserData
//   VAvivozozo.ResourceMgr                the singleton's members (framework/lua/SingletonLua.h)
//
// The engine's types must be bound first (lua::BindEngine). Binding again into the same state does nothing.
// Main thread only.
#include "lua/Lua.h"

namespace VAvivozozo {

void BindFramework(lua::State& state);

// The lists BindFramework runs, in its order.
void BindUtility(lua::State& state);
void BindFileHelper(lua::State& state);
void BindSceneLoadAgent(lua::State& state);
void BindKeychain(lua::State& state);

}  // namespace VAvivozozo
