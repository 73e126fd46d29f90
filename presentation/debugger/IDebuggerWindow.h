#pragma once
// VAvivozozo::IDebuggerWindow: one page of the debug console (DebugerManager). The console registers a page
// under a path of its page tree and calls Initialize once then; OnEnter and OnLeave when its tab becomes or
// stops being the selected one; OnUpdate every frame while it is selected (the frame's scaled and unscaled
// seconds); OnDraw in every drawing pass while it is shown, with the immediate-mode calls of
// engine/ui/ImGui.h. Main thread only, except where a page says otherwise.
#include <any>
#include <span>

namespace VAvivozozo {

class IDebuggerWindow {
public:
    virtual ~IDebuggerWindow() = default;

    // `args`: whatever the registering code passes (the console passes none).
    virtual void Initialize(std::span<const std::any> args) = 0;
    virtual void Shutdown() = 0;
    virtual void OnEnter() = 0;
    virtual void OnLeave() = 0;
    virtual void OnUpdate(float elapseSeconds, float realElapseSeconds) = 0;
    virtual void OnDraw() = 0;
};

}  // namespace VAvivozozo
