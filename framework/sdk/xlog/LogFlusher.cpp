/*
 * Flushes the file logger at the moments when buffered lines could be lost. Logger::Initialize
 * creates the object, and Logger::Flush does nothing without a started logger, so these callbacks
 * may come at any time.
 */
#include "framework/sdk/xlog/LogFlusher.h"

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "framework/sdk/xlog/Logger.h"

namespace KVPublic::XLog {

void LogFlusher::Initialize() {
    if (!engine::Player::Current()) return;
    if (engine::scene::Find(kObjectName, true)) return;
    engine::GameObject* go = engine::GameObject::Create(kObjectName);
    go->AddComponent<LogFlusher>();
    engine::KeepAcrossSceneLoads(go);
}

void LogFlusher::OnDestroyed() {
    Logger::Flush();
}
void LogFlusher::OnQuit() {
    Logger::Flush();
}
void LogFlusher::OnPause(bool paused) {
    if (paused) Logger::Flush();
}

}  // namespace KVPublic::XLog
