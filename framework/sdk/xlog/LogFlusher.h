#pragma once
// The component on the kept-alive scene object "PublicXLog": it flushes the file logger when it is destroyed,
// at quit, and when the application is paused (not when it resumes).
#include "engine/Component.h"

namespace KVPublic::XLog {

class LogFlusher : public engine::Component {
public:
    static constexpr const char* kObjectName = "PublicXLog";

    // Creates "PublicXLog" with a LogFlusher, kept alive across scene loads, when no object of that name
    // exists (and a player runs).
    static void Initialize();

protected:
    void OnDestroyed() override;
    void OnQuit() override;
    void OnPause(bool paused) override;
};

}  // namespace KVPublic::XLog
