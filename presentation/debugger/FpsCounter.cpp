/*
 * Averages the frame rate over an interval by accumulating frames and unscaled seconds in Update
 * until a countdown runs out.
 */
#include "presentation/debugger/FpsCounter.h"

#include "framework/log/Log.h"

namespace VAvivozozo {

FpsCounter::FpsCounter(float updateInterval) {
    if (updateInterval <= 0) {
        Log::Error("Update interval is invalid.");
        return;
    }
    m_UpdateInterval = updateInterval;
}

void FpsCounter::UpdateInterval(float value) {
    if (value <= 0) {
        Log::Error("Update interval is invalid.");
        return;
    }
    m_UpdateInterval = value;
    Reset();
}

void FpsCounter::Reset() {
    m_CurrentFps = 0;
    m_Frames = 0;
    m_Accumulator = 0;
    m_TimeLeft = 0;
}

// The scaled time is ignored, so slowing or pausing the game does not distort the rate.
void FpsCounter::Update(float, float realElapseSeconds) {
    ++m_Frames;
    m_Accumulator += realElapseSeconds;
    m_TimeLeft -= realElapseSeconds;
    if (m_TimeLeft > 0) return;
    m_CurrentFps = m_Accumulator > 0 ? static_cast<float>(m_Frames) / m_Accumulator : 0;
    m_Frames = 0;
    m_Accumulator = 0;
    // Adding instead of assigning carries the overshoot: with an interval of 0.5, a first frame of
    // 0.02 shows 50 and leaves 0.48.
    m_TimeLeft += m_UpdateInterval;
}

}  // namespace VAvivozozo
