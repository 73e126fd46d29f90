/*
 * Forwards registration and dispatch to one event pool that exists from OnCreate on; calls made
 * before that are dropped without a message. Queued events reach their handlers in OnFrame, while
 * DispatchEventNow runs them inside the call. OnDestroyed empties the pool but keeps the object.
 */
#include "framework/EventManager.h"

#include "engine/Player.h"

namespace VAvivozozo {

void EventManager::OnCreate() {
    MonoSingleton<EventManager>::OnCreate();
    // AllowDuplicateHandler is left out, so adding an equal handler twice to one id is refused
    // with a warning.
    m_EventPool = std::make_unique<EventPool<GameEventArgs>>(EventPoolMode::AllowNoHandler |
                                                             EventPoolMode::AllowMultiHandler);
}

void EventManager::OnFrame() {
    const engine::Time& t = engine::GetTime();
    if (m_EventPool) m_EventPool->Update(t.deltaTime, t.unscaledDeltaTime);
}

void EventManager::OnDestroyed() {
    // Events still queued are discarded here without reaching a handler.
    if (m_EventPool) m_EventPool->Shutdown();
    MonoSingleton<EventManager>::OnDestroyed();
}

void EventManager::AddEventListener(int32_t id, Handler handler) {
    if (m_EventPool) m_EventPool->AddEventListener(id, std::move(handler));
}

void EventManager::RemoveEventListener(int32_t id, const Handler& handler) {
    if (m_EventPool) m_EventPool->RemoveEventListener(id, handler);
}

void EventManager::SetDefaultHandler(Handler handler) {
    if (m_EventPool) m_EventPool->SetDefaultHandler(std::move(handler));
}

void EventManager::DispatchEvent(const void* sender, std::shared_ptr<const GameEventArgs> e) {
    if (m_EventPool) m_EventPool->DispatchEvent(sender, std::move(e));
}

void EventManager::DispatchEventNow(const void* sender, const GameEventArgs& e) {
    if (m_EventPool) m_EventPool->DispatchEventNow(sender, e);
}

}  // namespace VAvivozozo
