#pragma once
// BigBlockItem: the overlay view of one multi-cell block, a sprite "tex_big_block_<kind>" stretched over the
// block's cells (kind: the block's type before its first "#"). A block without cells hides its image with the
// warning "big block <index>: no cells". Main thread only.
#include <cstddef>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"

namespace engine::ui {
class Image;
}

class BigBlockItem : public engine::Component {
public:
    engine::Ref<engine::ui::Image> image;

    // `index` is the record's position in the level's list, for the warning.
    void Init(const BigBlockConfig& config, size_t index = 0);

    void Reflect(engine::FieldVisitor& v) override;
};
