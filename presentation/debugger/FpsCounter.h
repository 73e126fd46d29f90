#pragma once
// VAvivozozo::FpsCounter: the frame rate the debug console's icon shows. Each Update counts a frame and its
// unscaled seconds; once the interval has run out the rate becomes frames / seconds since the last rate (0
// when no time passed) and the next interval starts. The first update after a reset computes a rate from
// that one frame. An interval of 0 or less is the error "Update interval is invalid." (VAvivozozo::Log): the
// constructor then leaves every field 0, the setter changes nothing. Main thread only.

namespace VAvivozozo {

class FpsCounter {
public:
    explicit FpsCounter(float updateInterval);

    float UpdateInterval() const { return m_UpdateInterval; }
    void UpdateInterval(float value);
    float CurrentFps() const { return m_CurrentFps; }

    void Update(float elapseSeconds, float realElapseSeconds);
    void Reset();

private:
    float m_UpdateInterval = 0;
    float m_CurrentFps = 0;
    int m_Frames = 0;
    float m_Accumulator = 0;
    float m_TimeLeft = 0;
};

}  // namespace VAvivozozo
