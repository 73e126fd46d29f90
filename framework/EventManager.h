#pragma once
// VAvivozozo::EventManager: the framework's component that owns one event pool of GameEventArgs (mode
// AllowNoHandler | AllowMultiHandler), drains it every frame and shuts it down when destroyed.
#include <memory>

#include "framework/EventPool.h"
#include "framework/GameEventArgs.h"
#include "framework/MonoSingleton.h"

namespace VAvivozozo {

class EventManager : public MonoSingleton<EventManager> {
public:
    using Handler = EventPool<GameEventArgs>::Handler;

    int Count() const { return m_EventPool ? m_EventPool->Count() : 0; }
    int Priority() const { return 100; }
    bool Check(int32_t id, const Handler& handler) const {
        return m_EventPool && m_EventPool->Check(id, handler);
    }
    void AddEventListener(int32_t id, Handler handler);
    void RemoveEventListener(int32_t id, const Handler& handler);
    void SetDefaultHandler(Handler handler);
    void DispatchEvent(const void* sender, std::shared_ptr<const GameEventArgs> e);
    void DispatchEventNow(const void* sender, const GameEventArgs& e);

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    std::unique_ptr<EventPool<GameEventArgs>> m_EventPool;
};

}  // namespace VAvivozozo
