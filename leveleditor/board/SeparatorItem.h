#pragma once
// SeparatorItem: the overlay view of one separator, the sprite named by its template's resource at the
// sprite's own size, turned by the separator's rotation and centred on the edge between its two cells. A
// separator whose id names no template shows no sprite, with the warning "separator <index>: no template
// <id>". Main thread only.
#include <cstddef>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"

namespace engine::ui {
class Image;
}

class SeparatorItem : public engine::Component {
public:
    engine::Ref<engine::ui::Image> image;

    void Init(const SeparatorConfig& config, size_t index = 0);

    void Reflect(engine::FieldVisitor& v) override;
};
