#pragma once
// BossChessBoardItem: the overlay view of one placed boss, the sprite "tex_boss_<type>" of its boss library
// entry (the last entry of the current level with the placement's libId) stretched over its cells. A
// placement whose libId names no entry hides its image with the error "No find Id in bosslib:<id>"; one
// without cells hides it with the warning "boss <index>: no cells". Main thread only.
#include <cstddef>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"

namespace engine::ui {
class Image;
}

class BossChessBoardItem : public engine::Component {
public:
    engine::Ref<engine::ui::Image> image;

    void Init(const BossObjectConfig& config, size_t index = 0);

    void Reflect(engine::FieldVisitor& v) override;
};
