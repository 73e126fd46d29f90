#pragma once
// OpenARCamera: an empty hook that scenes and Lua may call; starting and ending do nothing.
#include "engine/Component.h"

class OpenARCamera : public engine::Component {
public:
    void ARCameraStart() {}
    void ARCameraEnd() {}
};
