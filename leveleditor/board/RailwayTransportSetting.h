#pragma once
// RailwayTransportSetting: the four rail-jump arrows of a board cell (top, bottom, left, right images). The
// board's jump drawing hides them all and then shows the arrow of a side tinted with the jump's colour.
// Main thread only.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {
class Image;
}

class RailwayTransportSetting : public engine::Component {
public:
    engine::Ref<engine::ui::Image> top, bottom, left, right;

    // Hides the four arrows.
    void Reset();
    // Shows the arrow of side 1 top, 2 bottom, 3 right or 4 left tinted with the colour; any other side does
    // nothing.
    void SetTransport(int side, engine::Color color);

    void Reflect(engine::FieldVisitor& v) override;
};
