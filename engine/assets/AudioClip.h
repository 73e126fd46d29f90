#pragma once
// Audio clips. Headless nothing is heard: a clip is its length and format, enough for sources to advance
// their time and stop at the clip's end.
#include <vector>

#include "engine/Bytes.h"
#include "engine/assets/Asset.h"

namespace engine {

class AudioClip : public Asset {
public:
    AudioClip() = default;
    AudioClip(int samples, int channels, int frequency)
        : m_samples(samples), m_channels(channels), m_frequency(frequency) {}
    const char* KindName() const override { return "AudioClip"; }

    int Samples() const { return m_samples; }
    int Channels() const { return m_channels; }
    int Frequency() const { return m_frequency; }
    float Length() const { return m_frequency > 0 ? static_cast<float>(m_samples) / m_frequency : 0.0f; }

private:
    int m_samples = 0;
    int m_channels = 1;
    int m_frequency = 44100;
};

class VideoClip : public Asset {
public:
    VideoClip() = default;
    VideoClip(int width, int height, double length) : m_width(width), m_height(height), m_length(length) {}
    const char* KindName() const override { return "VideoClip"; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    double Length() const { return m_length; }

private:
    int m_width = 0;
    int m_height = 0;
    double m_length = 0;
};

}  // namespace engine
