/*
 * Shows which sides of a cell carry a jump by switching arrow images on and off. SetTransport adds
 * one side and leaves the others as they are, so several can show at once; Reset must run first to
 * clear those of an earlier drawing. Arrows not set in the scene are skipped.
 */
#include "leveleditor/board/RailwayTransportSetting.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

void RailwayTransportSetting::Reset() {
    for (engine::ui::Image* arrow : {top.get(), bottom.get(), left.get(), right.get()})
        if (arrow) arrow->Owner().SetActive(false);
}

void RailwayTransportSetting::SetTransport(int side, engine::Color color) {
    engine::ui::Image* arrow = nullptr;
    switch (side) {
        case 1:
            arrow = top.get();
            break;
        case 2:
            arrow = bottom.get();
            break;
        case 3:
            arrow = right.get();
            break;
        case 4:
            arrow = left.get();
            break;
        default:
            return;
    }
    if (!arrow) return;
    arrow->color = color;
    arrow->Owner().SetActive(true);
}

void RailwayTransportSetting::Reflect(engine::FieldVisitor& v) {
    v.Field("top", top);
    v.Field("bottom", bottom);
    v.Field("left", left);
    v.Field("right", right);
}
