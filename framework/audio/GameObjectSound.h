#pragma once
// GameObjectSound: plays a sound of the group "SoundEffect" each time the component is enabled (bundle
// `path`, asset `soundName`, volume 1, once) and stops it at once when disabled. Nothing happens while no
// audio manager exists. Main thread only.
#include <cstdint>
#include <string>

#include "engine/Component.h"

class GameObjectSound : public engine::Component {
public:
    static constexpr const char* SoundGroup = "SoundEffect";

    std::string path;       // bundle name
    std::string soundName;  // asset name
    int32_t audioId = 0;    // serial id of its sound (0: none asked for yet)

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};
